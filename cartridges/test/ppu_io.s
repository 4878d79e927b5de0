; PPU register I/O: VRAM writes and reads through $2006/$2007 (the first
; read after an address write is a dummy), the +32 increment, name-table
; mirroring (horizontal: $2000 = $2400), the vblank flag cleared by a
; $2002 read, and sprite memory through $2003/$2004 and DMA.
; Each check stores the byte it read; a green screen means all matched.
;   $0010  first failed check (1-based), $00 when all passed
;   $0011  checks run (12)
;   $0012  checks failed
;   $0013  $A5 once finished
;   $0020+ the bytes read, in check order (expected values: README)

.include "testlib.inc"
TEST_HEADER 0

first_fail  = $10
check_count = $11
fail_count  = $12
done_mark   = $13
got         = $20
CHECKS      = 12

reset:
  TEST_RESET
  ldx #0
  ; 1-3: write two bytes, read them back after a dummy read
  lda #$21
  ldx #$08
  jsr set_vram
  lda #$5A
  sta PPUDATA
  lda #$A5
  sta PPUDATA
  lda #$21
  ldx #$08
  jsr set_vram
  ldy #0
  lda PPUDATA
  sta got + 0
  lda PPUDATA
  sta got + 1
  lda PPUDATA
  sta got + 2
  ; 4-5: +32 per access
  lda #%00000100
  sta PPUCTRL
  lda #$22
  ldx #$00
  jsr set_vram
  lda #$11
  sta PPUDATA           ; $2200
  lda #$22
  sta PPUDATA           ; $2220
  lda #0
  sta PPUCTRL
  lda #$22
  ldx #$20
  jsr set_vram
  lda PPUDATA
  lda PPUDATA
  sta got + 3
  lda #$22
  ldx #$00
  jsr set_vram
  lda PPUDATA
  lda PPUDATA
  sta got + 4
  ; 6-7: a byte written at $2005 shows at $2405, one at $2C10 at $2810
  lda #$20
  ldx #$05
  jsr set_vram
  lda #$C3
  sta PPUDATA
  lda #$2C
  ldx #$10
  jsr set_vram
  lda #$3C
  sta PPUDATA
  lda #$24
  ldx #$05
  jsr set_vram
  lda PPUDATA
  lda PPUDATA
  sta got + 5
  lda #$28
  ldx #$10
  jsr set_vram
  lda PPUDATA
  lda PPUDATA
  sta got + 6
  ; 8-9: a $2002 read that returns the vblank flag clears it
: lda PPUSTATUS
  bpl :-
  and #$80
  sta got + 7
  lda PPUSTATUS
  and #$80
  sta got + 8
  ; 10: one sprite byte through $2003/$2004
  lda #$10
  sta OAMADDR
  lda #$AB
  sta OAMDATA
  lda #$10
  sta OAMADDR
  lda OAMDATA
  sta got + 9
  ; 11-12: DMA from page 3 (filled with 0, 1, 2 ...)
  ldx #0
: txa
  sta $0300, x
  inx
  bne :-
  lda #0
  sta OAMADDR
  lda #$03
  sta OAMDMA
  lda #$40
  sta OAMADDR
  lda OAMDATA
  sta got + 10
  lda #$FF
  sta OAMADDR
  lda OAMDATA
  sta got + 11

  ; judge
  ldx #0
@check:
  inc check_count
  lda got, x
  cmp expected, x
  beq @next
  inc fail_count
  lda first_fail
  bne @next
  lda check_count
  sta first_fail
@next:
  inx
  cpx #CHECKS
  bne @check
  lda #$A5
  sta done_mark

  lda #TILE_EMPTY
  jsr fill_nametables
  lda #$2A              ; green
  ldy fail_count
  beq :+
  lda #$16              ; red
: jsr set_backdrop
  lda #0
  jsr reset_scroll
  lda #%00001010
  sta PPUMASK
forever:
  jmp forever

nmi:
irq:
  rti

expected:
  .byte $FF, $5A, $A5, $22, $11, $C3, $3C, $80, $00, $AB, $40, $FF
  .assert * - expected = CHECKS, error, "one expected byte per check"

.segment "VECTORS"
  .word nmi, reset, irq
