; Tarvel demo cartridge (UNROM, mapper 2: four 16 KB PRG banks, 8 KB CHR).
;
; A fixed status bar above a 512-pixel-wide playfield that scrolls by
; itself, a robot moved with the d-pad, a drone, and a rising tone while A
; is held. The bar and the field are split by the sprite-0 hit; the bar
; uses 8x8 sprites and the field 8x16 sprites, the size bit being switched
; at the split. The level map lives in bank 1 and the palette and title in
; bank 2; the same addresses of the other banks hold an all-red palette
; and a field of crosses, so a failed bank switch shows at once.
;
; Nothing here counts cycles: the NMI marks each frame, and the split
; waits on the hit flag, so a different cycle budget per scanline only
; moves the split line and the timing, never the picture's contents.

.include "nes.inc"
.include "chr.inc"
.include "level.inc"

; --- zero page, at fixed addresses so that dumps can be read ---
ptr          = $00      ; 2 bytes
temp         = $02
nmi_count    = $10      ; +1 per NMI
frame_ready  = $11      ; 1: shadow OAM and digits may be copied
pad          = $12      ; controller 1, bit 0 A .. bit 7 Right
scroll_lo    = $14      ; playfield scroll, 0-511
scroll_hi    = $15
robot_x      = $16      ; left edge on screen
robot_y      = $17      ; sprite Y byte of the robot's top (first line Y+1)
robot_face   = $18      ; 0 right, $40 left (sprite flip bit)
walk_timer   = $19
tone_on      = $1A
tone_lo      = $1B      ; triangle period
tone_hi      = $1C
drone_x      = $1D
drone_dir    = $1E      ; 0 right, 1 left
anim         = $1F      ; frame counter for animations
digits       = $20      ; 5 bytes, most significant first: frames shown
split_count  = $25      ; frames whose split was found
bank_seen1   = $26      ; byte $8000 after selecting bank 1 (1 when it worked)
bank_seen2   = $27      ; byte $8000 after selecting bank 2 (2 when it worked)
oam          = $0200    ; shadow sprite memory, copied by DMA each NMI

; --- picture settings ---
CTRL_BAR   = %10001000  ; NMI, 8x8 sprites from $1000, bg $0000, table $2000
CTRL_FIELD = %10101000  ; NMI, 8x16 sprites, bg $0000; bit 0 picks the table
MASK_ON    = %00011110  ; sprites and background, left columns too

; --- layout ---
ROBOT_START_X = 40
ROBOT_START_Y = 159     ; feet on the grass at scanline 191
ROBOT_MIN_X   = 8
ROBOT_MAX_X   = 232
ROBOT_MIN_Y   = 39      ; stays below the split
ROBOT_MAX_Y   = 190
DRONE_Y       = 79
DRONE_MIN_X   = 16
DRONE_MAX_X   = 224
ZERO_Y        = 23      ; sprite 0 lies on scanlines 24-31, the bar's edge
ZERO_X        = 248
ICON_Y        = 15      ; status icons on scanlines 16-23
DIGITS_VRAM   = $2000 + 2 * 32 + 25
TITLE_VRAM    = $2000 + 2 * 32 + 2

; --- tone: the period falls (pitch rises) while A is held ---
TONE_START = $1FC
TONE_END   = $040
TONE_STEP  = 4

; --- data at the same place in banks 0, 1 and 2 ---
BANK_MAP     = $8010    ; two name tables with attributes, 2048 bytes
BANK_PALETTE = $8810    ; 32 bytes
BANK_TITLE   = $8830    ; 8 tiles

; Title text as tile numbers: capitals and spaces.
.macro TEXT str
  .repeat .strlen(str), i
    .if .strat(str, i) = ' '
      .byte TILE_BAR
    .else
      .byte TILE_LETTER_A + .strat(str, i) - 'A'
    .endif
  .endrepeat
.endmacro

.segment "HEADER"
INES_HEADER 4, 1, 2, 1

; Pads a bank from its start to `offset`.
.macro BANK_PAD start, offset
  .assert * - start <= offset, error, "bank data overlaps"
  .if * - start < offset
    .res offset - (* - start), 0
  .endif
.endmacro

.macro ERROR_MAP
  .repeat 2
    .res 960, TILE_ERROR
    .res 64, 0
  .endrepeat
.endmacro

.macro ERROR_PALETTE
  .repeat 8
    .byte $16, $0F, $0F, $0F
  .endrepeat
.endmacro

.macro ERROR_TITLE
  .res 8, TILE_ERROR
.endmacro

.macro GOOD_PALETTE
  .byte $21, $02, $30, $28   ; bar: dark blue, white, gold (bolt plates too)
  .byte $21, $17, $2A, $07   ; ground: brown, green, dark brown
  .byte $21, $1A, $29, $0A   ; hills: greens
  .byte $21, $30, $31, $11   ; clouds: white, light blue
  .byte $21, $0F, $10, $16   ; robot: black, silver, red
  .byte $21, $28, $16, $30   ; icons: gold, red, white
  .byte $21, $0F, $00, $2C   ; drone: black, grey, cyan
  .byte $21, $30, $10, $16
.endmacro

.segment "BANK0"
bank0:
  .byte 0
  BANK_PAD bank0, BANK_MAP - $8000
  ERROR_MAP
  ERROR_PALETTE
  ERROR_TITLE

.segment "BANK1"
bank1:
  .byte 1
  BANK_PAD bank1, BANK_MAP - $8000
  LEVEL_NAMETABLE 0
  LEVEL_NAMETABLE 1
  BANK_PAD bank1, BANK_PALETTE - $8000
  ERROR_PALETTE
  ERROR_TITLE

.segment "BANK2"
bank2:
  .byte 2
  BANK_PAD bank2, BANK_MAP - $8000
  ERROR_MAP
  GOOD_PALETTE
  TEXT "TARVEL  "

; The fixed bank at $C000.
.segment "CODE"

; UNROM takes the bank number from the data bus; writing it over a ROM byte
; that holds the same number keeps boards with bus conflicts working.
bank_numbers:
  .byte 0, 1, 2, 3

; A = bank number for $8000-$BFFF. Keeps A.
select_bank:
  tax
  sta bank_numbers, x
  rts

reset:
  sei
  cld
  ldx #$40
  stx JOY2              ; no frame-counter IRQ
  ldx #$FF
  txs
  inx
  stx PPUCTRL
  stx PPUMASK
  stx DMC_FREQ
  stx APU_STATUS
  bit PPUSTATUS
@vblank1:
  bit PPUSTATUS
  bpl @vblank1

  txa
@clear:
  sta $0000, x
  sta $0100, x
  sta $0300, x
  sta $0400, x
  sta $0500, x
  sta $0600, x
  sta $0700, x
  inx
  bne @clear
  lda #$FF              ; every sprite below the picture
@hide:
  sta oam, x
  inx
  bne @hide

@vblank2:
  bit PPUSTATUS
  bpl @vblank2

  lda #1
  jsr select_bank
  lda $8000
  sta bank_seen1
  jsr load_map
  lda #2
  jsr select_bank
  lda $8000
  sta bank_seen2
  jsr load_palette
  jsr load_title

  lda #ROBOT_START_X
  sta robot_x
  lda #ROBOT_START_Y
  sta robot_y
  lda #DRONE_MIN_X
  sta drone_x
  jsr build_oam
  lda #1
  sta frame_ready
  lda #CTRL_BAR         ; the first NMI turns the picture on
  sta PPUCTRL

main:
  lda nmi_count
@wait:
  cmp nmi_count
  beq @wait
  jsr split_screen
  lda #0
  sta frame_ready
  jsr read_pad
  jsr move_robot
  jsr move_drone
  jsr update_tone
  jsr build_oam
  jsr advance
  lda #1
  sta frame_ready
  jmp main

; Waits for the hit flag to drop (end of the last frame) and rise again
; (sprite 0 at the bar's edge), then scrolls the rest of the frame and
; switches to 8x16 sprites. Gives up when the next NMI comes first.
split_screen:
  lda nmi_count
  sta temp
@drop:
  lda nmi_count
  cmp temp
  bne @done
  bit PPUSTATUS
  bvs @drop
@rise:
  lda nmi_count
  cmp temp
  bne @done
  bit PPUSTATUS
  bvc @rise
  lda scroll_lo         ; PPUSTATUS was just read: the next write is X
  sta PPUSCROLL
  lda #0
  sta PPUSCROLL
  lda scroll_hi
  and #1
  ora #CTRL_FIELD
  sta PPUCTRL
  inc split_count
@done:
  rts

read_pad:
  lda #1
  sta JOY1
  lda #0
  sta JOY1
  ldx #8
@bit:
  lda JOY1
  lsr a
  ror pad               ; the first button read ends in bit 0
  dex
  bne @bit
  rts

move_robot:
  ldy #0                ; Y: moved this frame
  lda pad
  and #BUTTON_LEFT
  beq @not_left
  lda #$40
  sta robot_face
  lda robot_x
  cmp #ROBOT_MIN_X + 1
  bcc @not_left
  dec robot_x
  iny
@not_left:
  lda pad
  and #BUTTON_RIGHT
  beq @not_right
  lda #0
  sta robot_face
  lda robot_x
  cmp #ROBOT_MAX_X
  bcs @not_right
  inc robot_x
  iny
@not_right:
  lda pad
  and #BUTTON_UP
  beq @not_up
  lda robot_y
  cmp #ROBOT_MIN_Y + 1
  bcc @not_up
  dec robot_y
  iny
@not_up:
  lda pad
  and #BUTTON_DOWN
  beq @not_down
  lda robot_y
  cmp #ROBOT_MAX_Y
  bcs @not_down
  inc robot_y
  iny
@not_down:
  tya
  beq @still
  inc walk_timer
  rts
@still:
  lda #0
  sta walk_timer
  rts

move_drone:
  inc anim
  lda drone_dir
  bne @left
  inc drone_x
  lda drone_x
  cmp #DRONE_MAX_X
  bcc @done
  lda #1
  sta drone_dir
  rts
@left:
  dec drone_x
  lda drone_x
  cmp #DRONE_MIN_X + 1
  bcs @done
  lda #0
  sta drone_dir
@done:
  rts

update_tone:
  lda pad
  and #BUTTON_A
  beq @release
  lda tone_on
  bne @sweep
  lda #1
  sta tone_on
  lda #$04              ; triangle on
  sta APU_STATUS
  lda #$FF              ; linear counter held: plays until released
  sta TRI_LINEAR
  bne @restart
@sweep:
  sec
  lda tone_lo
  sbc #TONE_STEP
  sta tone_lo
  lda tone_hi
  sbc #0
  sta tone_hi
  cmp #>TONE_END
  bne @write
  lda tone_lo
  cmp #<TONE_END
  bcs @write
@restart:
  lda #<TONE_START
  sta tone_lo
  lda #>TONE_START
  sta tone_hi
@write:
  lda tone_lo
  sta TRI_LO
  lda tone_hi
  ora #$F8
  sta TRI_HI
  rts
@release:
  lda tone_on
  beq @quiet
  lda #0
  sta tone_on
  sta APU_STATUS
  sta TRI_LINEAR
@quiet:
  rts

; Scrolls one pixel and counts the frame in decimal digits.
advance:
  inc scroll_lo
  bne @count
  lda scroll_hi
  eor #1
  sta scroll_hi
@count:
  ldx #4
@digit:
  inc digits, x
  lda digits, x
  cmp #10
  bcc @done
  lda #0
  sta digits, x
  dex
  bpl @digit
@done:
  rts

; Shadow OAM: 0 the split marker, 1-3 bolt icons, 4 note icon, 5-8 the
; robot, 9-10 the drone. The rest stay hidden.
build_oam:
  lda #ZERO_Y
  sta oam + 0
  lda #SPR_ZERO_LINE
  sta oam + 1
  lda #$21              ; behind the bar, palette 1
  sta oam + 2
  lda #ZERO_X
  sta oam + 3

  ldx #0
@icon:
  lda #ICON_Y
  sta oam + 4, x
  lda #SPR_BOLT_ICON
  sta oam + 5, x
  lda #$01
  sta oam + 6, x
  lda icon_x, x
  sta oam + 7, x
  inx
  inx
  inx
  inx
  cpx #12
  bne @icon

  lda #$FF
  ldy tone_on
  beq :+
  lda #ICON_Y
: sta oam + 16
  lda #SPR_NOTE_ICON
  sta oam + 17
  lda #$01
  sta oam + 18
  lda #112
  sta oam + 19

  ; robot: column sprites swap when it faces left
  lda robot_y
  sta oam + 20
  sta oam + 24
  clc
  adc #16
  sta oam + 28
  sta oam + 32
  lda robot_face
  sta oam + 22
  sta oam + 26
  sta oam + 30
  sta oam + 34
  lda robot_x
  sta oam + 23
  sta oam + 31
  clc
  adc #8
  sta oam + 27
  sta oam + 35
  ldx #0                ; X: 0 facing right, 1 left
  lda robot_face
  beq :+
  inx
: lda head_left, x
  sta oam + 21
  lda head_right, x
  sta oam + 25
  lda walk_timer
  and #8
  beq :+
  inx
  inx
: lda legs_left, x
  sta oam + 29
  lda legs_right, x
  sta oam + 33

  lda #DRONE_Y
  sta oam + 36
  sta oam + 40
  lda #$02
  sta oam + 38
  sta oam + 42
  lda drone_x
  sta oam + 39
  clc
  adc #8
  sta oam + 43
  lda anim
  and #4
  beq :+
  lda #SPR_DRONE_B_L
  sta oam + 37
  lda #SPR_DRONE_B_R
  sta oam + 41
  rts
: lda #SPR_DRONE_A_L
  sta oam + 37
  lda #SPR_DRONE_A_R
  sta oam + 41
  rts

icon_x:
  .byte 80, 0, 0, 0, 88, 0, 0, 0, 96
head_left:
  .byte SPR_ROBOT_HEAD_L, SPR_ROBOT_HEAD_R
head_right:
  .byte SPR_ROBOT_HEAD_R, SPR_ROBOT_HEAD_L
legs_left:              ; standing right, left; stepping right, left
  .byte SPR_ROBOT_LEGS_L, SPR_ROBOT_LEGS_R, SPR_ROBOT_STEP_L, SPR_ROBOT_STEP_R
legs_right:
  .byte SPR_ROBOT_LEGS_R, SPR_ROBOT_LEGS_L, SPR_ROBOT_STEP_R, SPR_ROBOT_STEP_L

; Both name tables from the selected bank (1 for the real map).
load_map:
  bit PPUSTATUS
  lda #$20
  sta PPUADDR
  lda #$00
  sta PPUADDR
  lda #<BANK_MAP
  sta ptr
  lda #>BANK_MAP
  sta ptr + 1
  ldx #8                ; 8 pages: $2000-$27FF
  ldy #0
@byte:
  lda (ptr), y
  sta PPUDATA
  iny
  bne @byte
  inc ptr + 1
  dex
  bne @byte
  rts

load_palette:
  bit PPUSTATUS
  lda #$3F
  sta PPUADDR
  lda #$00
  sta PPUADDR
  ldx #0
@entry:
  lda BANK_PALETTE, x
  sta PPUDATA
  inx
  cpx #32
  bne @entry
  rts

load_title:
  bit PPUSTATUS
  lda #>TITLE_VRAM
  sta PPUADDR
  lda #<TITLE_VRAM
  sta PPUADDR
  ldx #0
@tile:
  lda BANK_TITLE, x
  sta PPUDATA
  inx
  cpx #8
  bne @tile
  rts

nmi:
  pha
  txa
  pha
  tya
  pha
  lda frame_ready
  beq @settings
  lda #0
  sta OAMADDR
  lda #>oam
  sta OAMDMA
  bit PPUSTATUS
  lda #>DIGITS_VRAM
  sta PPUADDR
  lda #<DIGITS_VRAM
  sta PPUADDR
  ldx #0
@digit:
  lda digits, x
  ora #TILE_DIGIT0
  sta PPUDATA
  inx
  cpx #5
  bne @digit
@settings:
  bit PPUSTATUS         ; the bar is never scrolled
  lda #0
  sta PPUSCROLL
  sta PPUSCROLL
  lda #CTRL_BAR
  sta PPUCTRL
  lda #MASK_ON
  sta PPUMASK
  inc nmi_count
  pla
  tay
  pla
  tax
  pla
irq:
  rti

.segment "VECTORS"
  .word nmi, reset, irq
