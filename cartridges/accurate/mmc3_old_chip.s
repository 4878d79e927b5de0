; The older MMC3's interrupt rule, checked by the cartridge itself and
; reported through cartridge RAM ($6000 result, 0 passed; DE B0 61 at $6001;
; text at $6004). The counter is clocked by hand: with rendering off, PPU A12
; follows the address written to $2006.
;   2  with a latch of 0, the clock after a $C001 reload raises the interrupt
;   3  the next clock reloads 0 over 0 and raises none (the newer chips do)
; Ten frames pass before the checks, so that a state can be saved before them.
; 32 KB PRG, 8 KB CHR ROM.

.include "nes.inc"

.segment "HEADER"
  INES_HEADER 2, 1, 4, 1

result    = $6000
text      = $6004
cursor    = $00
irq_count = $04

.segment "CODE"

reset:
  sei
  cld
  ldx #$40                ; no frame interrupt from the sound unit
  stx JOY2
  ldx #$FF
  txs
  inx
  stx PPUCTRL
  stx PPUMASK
  stx irq_count
  lda #$80
  sta result
  lda #$DE
  sta result + 1
  lda #$B0
  sta result + 2
  lda #$61
  sta result + 3
  lda #0
  sta cursor
  ldx #<title
  ldy #>title
  jsr print

  ldx #10
  bit PPUSTATUS
: bit PPUSTATUS
  bpl :-
  dex
  bne :-

  lda #0
  sta $C000               ; latch 0
  sta $C001               ; reload at the next clock
  sta $E001
  lda APU_STATUS
  cli

  lda #2
  sta result_code
  jsr clock
  lda irq_count
  cmp #1
  bne fail

  lda #3
  sta result_code
  jsr clock
  lda irq_count
  cmp #1
  bne fail

  ldx #<passed
  ldy #>passed
  jsr print
  lda #0
  sta result
forever:
  jmp forever

fail:
  ldx #<failed
  ldy #>failed
  jsr print
  lda result_code
  ora #'0'
  jsr put_char
  lda result_code
  sta result
  jmp forever

; PPU A12 low for a while, then high: one clock of the counter, and time
; for the interrupt to be taken.
clock:
  bit PPUSTATUS
  lda #$00
  sta PPUADDR
  sta PPUADDR
  nop
  nop
  nop
  nop
  lda #$10
  sta PPUADDR
  lda #$00
  sta PPUADDR
  nop
  nop
  nop
  nop
  rts

; Appends the zero-terminated text at Y:X.
print:
  stx $02
  sty $03
  ldy #0
: lda ($02), y
  beq :+
  jsr put_char
  iny
  bne :-
: rts

put_char:
  ldx cursor
  sta text, x
  lda #0
  sta text + 1, x
  inc cursor
  rts

; Acknowledged and enabled again, so every clock that raises the line counts.
irq:
  sta $E000
  sta $E001
  inc irq_count
nmi:
  rti

title:  .byte "MMC3 latch 0, older chip", 10, 0
passed: .byte "Passed", 10, 0
failed: .byte "Failed #", 0

.segment "BSS"
result_code: .res 1

.segment "VECTORS"
  .word nmi, reset, irq
