; NMI counter: takes an NMI at every vblank from the second frame on and
; counts it. Nothing else waits on the picture, so the count depends only
; on the frames run (and not on the cycle budget):
;   $0010/$0011  NMIs taken (16 bits, low byte first): N - 1 after N frames
;   $0012/$0013  NMIs that found the vblank flag ($2002 bit 7) set: same
;   $0014        NMIs taken while the NMI handler was still running: 0
; The picture stays off: a blue backdrop.

.include "testlib.inc"
TEST_HEADER 0

nmi_lo      = $10
nmi_hi      = $11
vblank_lo   = $12
vblank_hi   = $13
nested      = $14
in_nmi      = $15

reset:
  sei
  cld
  ldx #$FF
  txs
  inx
  stx PPUCTRL
  stx PPUMASK
  stx nmi_lo
  stx nmi_hi
  stx vblank_lo
  stx vblank_hi
  stx nested
  stx in_nmi
  lda #$12              ; blue
  jsr set_backdrop
  bit PPUSTATUS
@vblank:                ; the first vblank ends frame 1's picture
  bit PPUSTATUS
  bpl @vblank
  lda #$80              ; NMI from the next vblank on
  sta PPUCTRL
forever:
  jmp forever

nmi:
  pha
  txa
  pha
  lda in_nmi
  beq :+
  inc nested
: inc in_nmi
  inc nmi_lo
  bne :+
  inc nmi_hi
: bit PPUSTATUS
  bpl :+
  inc vblank_lo
  bne :+
  inc vblank_hi
: dec in_nmi
  pla
  tax
  pla
  rti

irq:
  rti

.segment "VECTORS"
  .word nmi, reset, irq
