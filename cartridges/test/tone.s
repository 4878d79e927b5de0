; Tone: steps through four phases of 60 NMIs each, over and over:
;   0  triangle period $1FC, on      (about 110 Hz)   blue screen
;   1  channel disabled in $4015      silent          black screen
;   2  triangle period $0FE, on      (about 218 Hz)   green screen
;   3  enabled, but $4008 = 0         silent          grey screen
; Phase 0 starts at power-on; the NMI that completes 60 more switches
; to the next phase, so phase n holds from about frame 60n + 2 on.
;   $0010  NMIs in the current phase (0-59)
;   $0011  phase (0-3)

.include "testlib.inc"
TEST_HEADER 0

count = $10
phase = $11
PHASE_NMIS = 60

reset:
  sei
  cld
  ldx #$40
  stx JOY2
  ldx #$FF
  txs
  inx
  stx PPUCTRL
  stx PPUMASK
  stx DMC_FREQ
  stx count
  stx phase
  jsr play_phase
  bit PPUSTATUS
: bit PPUSTATUS
  bpl :-
  lda #$80
  sta PPUCTRL
forever:
  jmp forever

; Writes the sound registers and the backdrop of `phase`.
play_phase:
  ldx phase
  lda enable, x
  sta APU_STATUS
  lda linear, x
  sta TRI_LINEAR
  lda period_lo, x
  sta TRI_LO
  lda period_hi, x
  sta TRI_HI
  lda backdrop, x       ; the picture stays off: the backdrop fills it
  jmp set_backdrop

nmi:
  pha
  txa
  pha
  inc count
  lda count
  cmp #PHASE_NMIS
  bcc @done
  lda #0
  sta count
  lda phase
  clc
  adc #1
  and #3
  sta phase
  jsr play_phase
@done:
  pla
  tax
  pla
  rti

irq:
  rti

enable:     .byte $04, $00, $04, $04
linear:     .byte $FF, $FF, $FF, $00
period_lo:  .byte $FC, $FC, $FE, $FE
period_hi:  .byte $F9, $F9, $F8, $F8     ; period bits 8-10 with length 31
backdrop:   .byte $12, $0F, $2A, $00

.segment "VECTORS"
  .word nmi, reset, irq
