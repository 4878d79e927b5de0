; PPU memory through $2007 for the debugger's PPU breakpoints: each case_
; label is one instruction whose $2007 access reaches a PPU address no other
; instruction here reaches (the comment names it), with the picture off.
; Ends idle at `forever`.

.include "testlib.inc"
TEST_HEADER 0

.export forever

reset:
  TEST_RESET
  lda #$20
  ldx #$41
  jsr set_vram
  lda #$11
case_wr_name:     sta PPUDATA          ; $2041
case_wr_next:     sta PPUDATA          ; $2042
  lda #$04
  sta PPUCTRL                          ; +32 a step
  lda #$24
  ldx #$00
  jsr set_vram
  lda #$22
case_wr_down:     sta PPUDATA          ; $2400
case_wr_down_next: sta PPUDATA         ; $2420
  lda #$00
  sta PPUCTRL
  lda #$3F
  ldx #$05
  jsr set_vram
  lda #$16
case_wr_palette:  sta PPUDATA          ; $3F05
  lda #$3F
  ldx #$10
  jsr set_vram
  lda #$0F
case_wr_backdrop: sta PPUDATA          ; $3F10, the backdrop's other address
  lda #$2C
  ldx #$80
  jsr set_vram
  lda #$33
case_wr_mirror:   sta $3FFF            ; $2C80, through a mirror of $2007
  lda #$01
  ldx #$23
  jsr set_vram
case_wr_pattern:  sta PPUDATA          ; $0123, CHR ROM: reached, not changed
  lda #$21
  ldx #$01
  jsr set_vram
case_rd_fill:     lda PPUDATA          ; $2101 into the read buffer
case_rd_name:     lda PPUDATA          ; $2102
  lda #$3F
  ldx #$0A
  jsr set_vram
case_rd_palette:  lda PPUDATA          ; $3F0A, at once (the buffer gets $2F0A)
  lda #$22
  ldx #$03
  jsr set_vram
  ldx #$07
case_rd_indexed:  lda PPUCTRL, x       ; $2203
  lda #$1F
  ldx #$F0
  jsr set_vram
case_rd_pattern:  lda PPUDATA          ; $1FF0
forever:          jmp forever

nmi:
irq:
  rti

.segment "VECTORS"
  .word nmi, reset, irq
