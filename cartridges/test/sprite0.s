; Sprite-0 split: the backdrop is blue until sprite 0's first line
; (scanline 120) has been reached, then the program sees the hit flag and
; turns the backdrop orange for the rest of the frame; the NMI turns it
; blue again. Sprite 0 is a white 8x8 square at X 120, Y 119 over a
; white background tile, so it also hits on a console that needs opaque
; pixels to meet.
;   $0010  NMIs taken
;   $0011  frames in which the hit was seen (one per frame after the first)
;   $0012  frames in which the hit flag was still set after the colour change
;   $0013  frames in which the wait gave up (hit never came): 0

.include "testlib.inc"
TEST_HEADER 0

nmi_count   = $10
hits        = $11
still_set   = $12
gave_up     = $13
frame       = $14
oam         = $0200

TOP_COLOUR    = $12     ; blue
BOTTOM_COLOUR = $27     ; orange
SPRITE_Y      = 119
SPRITE_X      = 120

reset:
  TEST_RESET
  lda #TILE_EMPTY
  jsr fill_nametables
  lda #$21              ; row 15, column 15: under sprite 0
  ldx #$EF
  jsr set_vram
  lda #TILE_SOLID1
  sta PPUDATA
  lda #<palette
  sta PALETTE_PTR
  lda #>palette
  sta PALETTE_PTR + 1
  jsr load_palette
  lda #$FF
  ldx #0
: sta oam, x
  inx
  bne :-
  lda #SPRITE_Y
  sta oam + 0
  lda #TILE_SOLID1
  sta oam + 1
  lda #0
  sta oam + 2
  lda #SPRITE_X
  sta oam + 3
  lda #$80
  sta PPUCTRL

main:
  lda nmi_count
: cmp nmi_count
  beq :-
  lda nmi_count
  sta frame
@drop:                  ; the flag of the last frame goes at its end
  lda nmi_count
  cmp frame
  bne @lost
  bit PPUSTATUS
  bvs @drop
@rise:
  lda nmi_count
  cmp frame
  bne @lost
  bit PPUSTATUS
  bvc @rise
  lda #BOTTOM_COLOUR
  jsr set_backdrop
  inc hits
  bit PPUSTATUS
  bvc main
  inc still_set
  jmp main
@lost:
  inc gave_up
  jmp main

nmi:
  pha
  txa
  pha
  lda #0
  sta OAMADDR
  lda #>oam
  sta OAMDMA
  lda #TOP_COLOUR
  jsr set_backdrop
  lda #$80
  jsr reset_scroll
  lda #%00011110
  sta PPUMASK
  inc nmi_count
  pla
  tax
  pla
  rti

irq:
  rti

palette:
  .byte TOP_COLOUR, $30, $30, $30
  .byte TOP_COLOUR, $30, $30, $30
  .byte TOP_COLOUR, $30, $30, $30
  .byte TOP_COLOUR, $30, $30, $30
  .byte TOP_COLOUR, $30, $30, $30
  .byte TOP_COLOUR, $30, $30, $30
  .byte TOP_COLOUR, $30, $30, $30
  .byte TOP_COLOUR, $30, $30, $30

.segment "VECTORS"
  .word nmi, reset, irq
