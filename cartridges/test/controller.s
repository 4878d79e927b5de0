; Controllers: every NMI strobes both ports, reads each 24 times and shows
; the buttons as eight blocks per controller, A first, left to right:
; controller 1 on tile rows 14-15, controller 2 on rows 18-19; a pressed
; button's block is green, a released one grey, on black.
;   $0010  controller 1: bit 0 A, 1 B, 2 Select, 3 Start, 4 Up, 5 Down,
;          6 Left, 7 Right (from the first eight reads)
;   $0011  controller 2, the same
;   $0012  NMIs taken
;   $0020-$0037  the 24 bytes read from $4016 ($41 pressed, $00 not)
;   $0040-$0057  the 24 bytes read from $4017
; The bytes are those of the last NMI; the blocks on screen were written
; by the NMI before it, so they show the buttons one frame later.

.include "testlib.inc"
TEST_HEADER 0

pad1      = $10
pad2      = $11
nmi_count = $12
raw1      = $20
raw2      = $40
READS     = 24
BLOCKS1   = $2000 + 14 * 32
BLOCKS2   = $2000 + 18 * 32

reset:
  TEST_RESET
  lda #TILE_EMPTY
  jsr fill_nametables
  lda #<palette
  sta PALETTE_PTR
  lda #>palette
  sta PALETTE_PTR + 1
  jsr load_palette
  lda #$80
  sta PPUCTRL
forever:
  jmp forever

read_pads:
  lda #1
  sta JOY1
  lda #0
  sta JOY1
  ldx #0
@read:
  lda JOY1
  sta raw1, x
  lda JOY2
  sta raw2, x
  inx
  cpx #READS
  bne @read
  ldx #7
@pack:                  ; the first read ends in bit 0
  lda raw1, x
  lsr a
  rol pad1
  lda raw2, x
  lsr a
  rol pad2
  dex
  bpl @pack
  rts

; Two tile rows of eight blocks (3 tiles and a gap) for the byte in `temp`.
temp = $13
draw_blocks:
  ldy #2
@row:
  lda temp
  ldx #8
@block:
  pha
  lsr a
  lda #TILE_SOLID1
  bcc :+
  lda #TILE_SOLID2
: sta PPUDATA
  sta PPUDATA
  sta PPUDATA
  lda #TILE_EMPTY
  sta PPUDATA
  pla
  lsr a
  dex
  bne @block
  dey
  bne @row
  rts

nmi:
  pha
  txa
  pha
  tya
  pha
  lda #>BLOCKS1
  ldx #<BLOCKS1
  jsr set_vram
  lda pad1
  sta temp
  jsr draw_blocks
  lda #>BLOCKS2
  ldx #<BLOCKS2
  jsr set_vram
  lda pad2
  sta temp
  jsr draw_blocks
  lda #$80
  jsr reset_scroll
  lda #%00001010
  sta PPUMASK
  jsr read_pads
  inc nmi_count
  pla
  tay
  pla
  tax
  pla
  rti

irq:
  rti

palette:
  .repeat 8
    .byte $0F, $00, $2A, $30
  .endrepeat

.segment "VECTORS"
  .word nmi, reset, irq
