; Waiting loops of every form the accurate console counts at once, each left
; when the NMI or the picture unit changes what it waits on, in turn for
; ever, with the picture on; between them loops that look alike but change
; something each round.
; Nothing here checks itself: the tests run it at once and step by step and
; compare.

.include "testlib.inc"
TEST_HEADER 0

frames  = $10           ; counted by the NMI
flag    = $11           ; the NMI stores 1
step    = $12           ; 1
rounds  = $13           ; counted from sprite-0 hit to the vertical blank
far     = $0310         ; the NMI stores $80 (reached by absolute address)
count   = $0311         ; the NMI stores 1
log     = $0400         ; per frame: the PC's low byte, A, X and Y where the NMI came
oam     = $0200

reset:
  TEST_RESET
  lda #TILE_SOLID2
  jsr fill_nametables
  lda #$FF
  ldx #0
: sta oam, x
  inx
  bne :-
  lda #100              ; sprite 0, solid, over the solid background
  sta oam + 0
  sta oam + 3
  lda #TILE_SOLID1
  sta oam + 1
  lda #0
  sta oam + 2
  sta OAMADDR
  lda #>oam
  sta OAMDMA
  lda #0
  jsr reset_scroll
  lda #$1E
  sta PPUMASK
  cli
  lda #$80
  sta PPUCTRL
main:
  ; the PPU status: the vertical blank, sprite-0 hit dropping and rising,
  ; then rounds that are no waiting loop counted up to the vertical blank
: lda PPUSTATUS
  bpl :-
: bit PPUSTATUS
  bvs :-
: bit PPUSTATUS
  bvc :-
  ldx #0
: inx
  bit PPUSTATUS
  bpl :-
  stx rounds
  ; CMP zero page
  lda frames
: cmp frames
  beq :-
  ; LDA zero page
  lda #0
  sta flag
: lda flag
  beq :-
  ; BIT absolute (RAM)
  lda #0
  sta far
: bit far
  bpl :-
  ; ORA zero page
  lda #0
  sta flag
: ora flag
  beq :-
  ; CPY absolute
  ldy #0
  sty count
: cpy count
  beq :-
  ; a branch to itself, left when the NMI sets V in the pushed P
  clv
: bvc :-
  ; JMP to itself, left when the NMI moves the pushed PC on
spin:
  jmp spin
after_spin:
  ; ADC changes A each round: 64 runs up to A = 0, some 3 frames, so
  ; that the NMI's log shows where they stand
  lda #1
  sta step
  ldy #64
  lda #0
  clc
: adc step
  bne :-
  dey
  bne :-
  ; delay loops: DEX from 0, some 1.7 frames of them inside DEY; INY
  ; with NOPs; DEY with a NOP; INX
  ldy #40
: ldx #0
: dex
  bne :-
  dey
  bne :--
  ldy #$F0
: nop
  nop
  iny
  bne :-
  ldy #$C0
: nop
  dey
  bne :-
  ldx #$80
: inx
  bne :-
  ; rounds that count but are no delay loop
  ldx #20
: dex
  nop
  bne :-
  jmp main

nmi:
  pha
  txa
  pha
  tya
  pha
  inc frames
  lda #1
  sta flag
  sta count
  lda #$80
  sta far
  ; Above the three bytes pushed here: the pushed P (V set) and PC.
  tsx
  lda frames
  asl a
  asl a
  tay
  lda $0105, x
  sta log, y
  lda $0103, x
  sta log + 1, y
  lda $0102, x
  sta log + 2, y
  lda $0101, x
  sta log + 3, y
  lda $0104, x
  ora #$40
  sta $0104, x
  lda $0106, x
  cmp #>spin
  bne :+
  lda $0105, x
  cmp #<spin
  bne :+
  lda #<after_spin
  sta $0105, x
  lda #>after_spin
  sta $0106, x
: pla
  tay
  pla
  tax
  pla
  rti

irq:
  rti

.segment "VECTORS"
  .word nmi, reset, irq
