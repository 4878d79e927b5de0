; CPU self-check: runs numbered checks of the instruction set, the
; addressing modes, the stack, BRK/RTI and the decimal mode, then shows
; a green screen when all passed or a red one when any failed, with three
; hex numbers on row 14: first failed check, last check, checks failed.
;
; Results (also kept at $0010-$0013):
;   $6000  first failed check number, $00 when all passed ($FF until done)
;   $6001  number of the last check run (115)
;   $6002  number of checks failed
;   $6003  $A5 once the program reached its end
;   $0500  the numbers of the first 16 failed checks
;
; Checks 1-89 use documented 6502 behaviour, 100-115 the 65C02 additions
; this CPU also runs. Only results on which the console's
; CPU and the original chips agree are checked.

.setcpu "65C02"
.include "testlib.inc"
TEST_HEADER 0

first_fail  = $10
check_count = $11
fail_count  = $12
done_mark   = $13
got_a       = $14
got_p       = $15
want_p      = $16
brk_p       = $17       ; P inside the BRK handler
brk_ret_lo  = $18       ; return address BRK pushed
brk_ret_hi  = $19
saved_s     = $1A
fail_list   = $0500
scratch     = $40       ; $40-$4F: zero-page operands
RESULTS     = $6000
DONE        = $A5

FLAG_C = $01
FLAG_Z = $02
FLAG_I = $04
FLAG_D = $08
FLAG_V = $40
FLAG_N = $80
NZ   = FLAG_N | FLAG_Z
NZC  = FLAG_N | FLAG_Z | FLAG_C
NVZC = FLAG_N | FLAG_V | FLAG_Z | FLAG_C

; Next check: A must equal `value` and P AND `mask` must equal `flags`.
.macro VERIFY value, mask, flags
  php
  sta got_a
  pla
  sta got_p
  lda #value
  ldx #mask
  ldy #(flags) & (mask)
  jsr judge
.endmacro

; Next check on the flags alone.
.macro VERIFY_FLAGS mask, flags
  php
  sta got_a
  pla
  sta got_p
  lda got_a
  ldx #mask
  ldy #(flags) & (mask)
  jsr judge
.endmacro

; Next check: the byte at `addr` must equal `value`, P as in VERIFY.
.macro VERIFY_MEM addr, value, mask, flags
  php
  pla
  sta got_p
  lda addr
  sta got_a
  lda #value
  ldx #mask
  ldy #(flags) & (mask)
  jsr judge
.endmacro

; A = 1 when `op` branches after `setup`, else 0.
.macro BRANCH setup, op, taken
  ldy #0
  setup
  op :+
  jmp :++
: ldy #1
: tya
  VERIFY taken, 0, 0
.endmacro

reset:
  TEST_RESET
  lda #$FF
  sta RESULTS
  lda #0
  sta RESULTS + 1
  sta RESULTS + 2
  sta RESULTS + 3
  jmp checks

; A: expected value, X: flag mask, Y: expected flags.
judge:
  inc check_count
  cmp got_a
  bne @fail
  sty want_p
  txa
  and got_p
  cmp want_p
  bne @fail
  rts
@fail:
  ldx fail_count
  cpx #16
  bcs :+
  lda check_count
  sta fail_list, x
: inc fail_count
  lda first_fail
  bne @known
  lda check_count
  sta first_fail
@known:
  rts

; Returns with A = low, Y = high byte of the address its JSR pushed.
peek_return:
  tsx
  lda $0101, x
  ldy $0102, x
  rts

irq_brk:
  pha
  txa
  pha
  php
  pla
  sta brk_p
  tsx                   ; above the two saved bytes: P, return low, high
  lda $0104, x
  sta brk_ret_lo
  lda $0105, x
  sta brk_ret_hi
  pla
  tax
  pla
  rti

checks:
  ; --- 1-6: loads, transfers, flags ---
  lda #$00
  VERIFY $00, NZ, FLAG_Z
  lda #$80
  VERIFY $80, NZ, FLAG_N
  ldx #$7F
  txa
  VERIFY $7F, NZ, 0
  ldy #$FF
  tya
  VERIFY $FF, NZ, FLAG_N
  lda #$42
  tax
  lda #0
  txa
  VERIFY $42, NZ, 0
  tsx
  stx saved_s
  ldx #$80
  txs
  tsx
  txa
  ldx saved_s
  txs
  VERIFY $80, 0, 0

  ; --- 7-17: addressing modes, RAM mirrors ---
  lda #$5A
  sta scratch
  lda #0
  lda scratch
  VERIFY $5A, NZ, 0
  lda #$A5
  sta $0345
  lda #0
  lda $0345
  VERIFY $A5, NZ, FLAG_N
  ldx #$43              ; zp,X wraps inside the zero page: $FE + $43 = $41
  lda #$11
  sta $FE, x
  lda #0
  lda scratch + 1
  VERIFY $11, 0, 0
  ldx #$10
  lda #$22
  sta $0330, x
  lda $0340
  VERIFY $22, 0, 0
  ldy #$20              ; crosses into the next page
  lda #$33
  sta $03F0, y
  lda $0410
  VERIFY $33, 0, 0
  lda #$60              ; (zp,X): pointer at $44 -> $0360
  sta scratch + 4
  lda #$03
  sta scratch + 5
  ldx #$04
  lda #$44
  sta (scratch, x)
  lda $0360
  VERIFY $44, 0, 0
  lda #$70              ; (zp),Y: pointer at $46 -> $0370, + 5
  sta scratch + 6
  lda #$03
  sta scratch + 7
  ldy #5
  lda #$55
  sta (scratch + 6), y
  lda $0375
  VERIFY $55, 0, 0
  ldx #5
  lda $0370, x
  VERIFY $55, 0, 0
  ldy #1
  ldx scratch, y        ; zp,Y
  txa
  VERIFY $11, 0, 0
  lda #$6B              ; the RAM repeats every 2 KB
  sta $0861
  lda $0061
  VERIFY $6B, 0, 0
  lda $1861
  VERIFY $6B, 0, 0

  ; --- 18-24: binary ADC and SBC ---
  clc
  lda #$7F
  adc #$01
  VERIFY $80, NVZC, FLAG_N | FLAG_V
  sec
  lda #$FF
  adc #$00
  VERIFY $00, NVZC, FLAG_Z | FLAG_C
  clc
  lda #$80
  adc #$80
  VERIFY $00, NVZC, FLAG_V | FLAG_Z | FLAG_C
  sec
  lda #$70
  sbc #$F8
  VERIFY $78, NVZC, 0
  sec
  lda #$80
  sbc #$01
  VERIFY $7F, NVZC, FLAG_V | FLAG_C
  clc
  lda #$05
  sbc #$03
  VERIFY $01, NVZC, FLAG_C
  sec
  lda #$00
  sbc #$01
  VERIFY $FF, NVZC, FLAG_N

  ; --- 25-33: logic, BIT, compares ---
  lda #$F0
  and #$3C
  VERIFY $30, NZ, 0
  lda #$F0
  ora #$0F
  VERIFY $FF, NZ, FLAG_N
  lda #$FF
  eor #$FF
  VERIFY $00, NZ, FLAG_Z
  lda #$C0
  sta scratch + 2
  lda #$01
  bit scratch + 2
  VERIFY $01, FLAG_N | FLAG_V | FLAG_Z, FLAG_N | FLAG_V | FLAG_Z
  lda #$3F
  sta $0346
  lda #$40
  bit $0346
  VERIFY $40, FLAG_N | FLAG_V | FLAG_Z, FLAG_Z
  lda #$10
  cmp #$10
  VERIFY $10, NZC, FLAG_Z | FLAG_C
  lda #$10
  cmp #$20
  VERIFY $10, NZC, FLAG_N
  ldx #$30
  cpx #$20
  VERIFY_FLAGS NZC, FLAG_C
  ldy #$05
  cpy #$06
  VERIFY_FLAGS NZC, FLAG_N

  ; --- 34-42: shifts and rotates ---
  lda #$81
  asl a
  VERIFY $02, NZC, FLAG_C
  lda #$01
  lsr a
  VERIFY $00, NZC, FLAG_Z | FLAG_C
  sec
  lda #$80
  rol a
  VERIFY $01, NZC, FLAG_C
  sec
  lda #$01
  ror a
  VERIFY $80, NZC, FLAG_N | FLAG_C
  lda #$40
  sta scratch + 3
  asl scratch + 3
  VERIFY_MEM scratch + 3, $80, NZC, FLAG_N
  lda #$01
  sta scratch + 3
  lsr scratch + 3
  VERIFY_MEM scratch + 3, $00, NZC, FLAG_Z | FLAG_C
  lda #$80
  sta scratch + 3
  clc
  rol scratch + 3
  VERIFY_MEM scratch + 3, $00, NZC, FLAG_Z | FLAG_C
  lda #$02
  sta scratch + 3
  sec
  ror scratch + 3
  VERIFY_MEM scratch + 3, $81, NZC, FLAG_N
  lda #$21
  sta $0348
  ldx #1
  asl $0347, x
  VERIFY_MEM $0348, $42, NZC, 0

  ; --- 43-48: increments and decrements ---
  lda #$FF
  sta scratch + 8
  inc scratch + 8
  VERIFY_MEM scratch + 8, $00, NZ, FLAG_Z
  lda #$00
  sta scratch + 8
  dec scratch + 8
  VERIFY_MEM scratch + 8, $FF, NZ, FLAG_N
  ldx #$FF
  inx
  txa
  VERIFY $00, NZ, FLAG_Z
  ldy #$00
  dey
  tya
  VERIFY $FF, NZ, FLAG_N
  ldx #$80
  dex
  txa
  VERIFY $7F, NZ, 0
  lda #$7F
  sta $034A
  ldx #2
  inc $0348, x
  VERIFY_MEM $034A, $80, NZ, FLAG_N

  ; --- 49-65: branches taken and not taken, a backward loop ---
  BRANCH clc, bcc, 1
  BRANCH sec, bcc, 0
  BRANCH sec, bcs, 1
  BRANCH clc, bcs, 0
  BRANCH {lda #0}, beq, 1
  BRANCH {lda #1}, beq, 0
  BRANCH {lda #1}, bne, 1
  BRANCH {lda #0}, bne, 0
  BRANCH {lda #$80}, bmi, 1
  BRANCH {lda #$01}, bmi, 0
  BRANCH {lda #$01}, bpl, 1
  BRANCH {lda #$80}, bpl, 0
  BRANCH {bit v_set}, bvs, 1
  BRANCH clv, bvs, 0
  BRANCH clv, bvc, 1
  BRANCH {bit v_set}, bvc, 0
  ldx #5
  lda #0
: clc
  adc #3
  dex
  bne :-
  VERIFY 15, 0, 0

  ; --- 66-71: subroutines and the stack ---
  tsx
  stx saved_s
jsr_site:
  jsr peek_return
  sty scratch + 15
  VERIFY <(jsr_site + 2), 0, 0
  lda scratch + 15
  VERIFY >(jsr_site + 2), 0, 0
  tsx
  cpx saved_s
  VERIFY_FLAGS FLAG_Z, FLAG_Z
  lda #$37
  pha
  lda #0
  pla
  VERIFY $37, NZ, 0
  lda #$FF              ; PLP takes every flag, PHP gives them back
  pha
  plp
  php
  pla
  cld
  VERIFY $FF, 0, 0
  lda #$00
  pha
  plp
  php
  pla
  and #$CF
  VERIFY $00, 0, 0

  ; --- 72-73: indirect jump ---
  lda #<jump_target
  sta $0380
  lda #>jump_target
  sta $0381
  lda #0
  jmp ($0380)
  lda #$EE              ; skipped
jump_target:
  ora #$77
  VERIFY $77, 0, 0
  jmp jump_abs
  lda #$EE
jump_abs:
  lda #$78
  VERIFY $78, 0, 0

  ; --- 74-78: BRK and RTI ---
  ldx #0
  cli
  sec
brk_site:
  brk
  inx                   ; the byte after BRK is skipped: X stays 0
  txa
  VERIFY $00, FLAG_C | FLAG_I, FLAG_C
  sei
  lda brk_ret_lo
  VERIFY <(brk_site + 2), 0, 0
  lda brk_ret_hi
  VERIFY >(brk_site + 2), 0, 0
  lda brk_p
  and #FLAG_I
  VERIFY FLAG_I, 0, 0
  lda #$01              ; after RTI: binary mode still
  clc
  adc #$09
  VERIFY $0A, 0, 0

  ; --- 79-89: decimal mode ---
.macro DECIMAL carry, value, op, m, result, carry_out
  sed
  carry
  lda #value
  op #m
  cld
  VERIFY result, FLAG_C, carry_out
.endmacro
  DECIMAL clc, $19, adc, $01, $20, 0
  DECIMAL clc, $99, adc, $01, $00, FLAG_C
  DECIMAL clc, $58, adc, $46, $04, FLAG_C
  DECIMAL sec, $09, adc, $00, $10, 0
  DECIMAL clc, $40, adc, $40, $80, 0
  DECIMAL clc, $45, adc, $55, $00, FLAG_C
  DECIMAL sec, $50, sbc, $01, $49, FLAG_C
  DECIMAL sec, $00, sbc, $01, $99, 0
  DECIMAL sec, $46, sbc, $12, $34, FLAG_C
  DECIMAL sec, $12, sbc, $21, $91, 0
  clc                   ; and binary again after CLD
  lda #$09
  adc #$01
  VERIFY $0A, NZC, 0

  ; --- 100-115: the 65C02 additions ---
  lda #99
  sec
  sbc check_count
  beq @numbered
: inc check_count       ; pad the count so that this group starts at 100
  dec a
  bne :-
@numbered:

  ldy #0
  bra :+
  ldy #1
: tya
  VERIFY $00, 0, 0
  ldx #$12
  phx
  ldx #0
  plx
  txa
  VERIFY $12, 0, 0
  ldy #$34
  phy
  ldy #0
  ply
  tya
  VERIFY $34, 0, 0
  lda #$FF
  sta scratch + 9
  stz scratch + 9
  VERIFY_MEM scratch + 9, $00, 0, 0
  lda #$FF
  sta $034C
  ldx #1
  stz $034B, x
  VERIFY_MEM $034C, $00, 0, 0
  lda #$7F
  inc a
  VERIFY $80, NZ, FLAG_N
  lda #$01
  dec a
  VERIFY $00, NZ, FLAG_Z
  lda #$78              ; (zp): pointer at $4A -> $0378
  sta scratch + 10
  lda #$03
  sta scratch + 11
  lda #$66
  sta $0378
  lda #0
  lda (scratch + 10)
  VERIFY $66, 0, 0
  lda #$67
  sta (scratch + 10)
  VERIFY_MEM $0378, $67, 0, 0
  lda #$F0
  sta scratch + 12
  lda #$0F
  tsb scratch + 12
  VERIFY_MEM scratch + 12, $FF, 0, 0
  lda #$FF
  sta scratch + 12
  lda #$0F
  trb scratch + 12
  VERIFY_MEM scratch + 12, $F0, 0, 0
  lda #$0F
  bit #$F0
  VERIFY $0F, FLAG_Z, FLAG_Z
  lda #$80
  sta scratch + 14
  ldx #1
  lda #$01
  bit scratch + 13, x
  VERIFY_FLAGS FLAG_N | FLAG_Z, FLAG_N | FLAG_Z
  lda #<jump_far        ; JMP (abs) takes its high byte from the next page
  sta $03FF
  lda #>jump_far
  sta $0400
  lda #0
  jmp ($03FF)
  lda #$EE
jump_far:
  ora #$79
  VERIFY $79, 0, 0
  ldx #2
  lda #0
  jmp (jump_table, x)
  lda #$EE
jump_second:
  ora #$7A
  VERIFY $7A, 0, 0
  ldx #0                ; an unused opcode is a one-byte no-op
  .byte $03
  inx
  txa
  VERIFY $01, 0, 0

  ; --- report ---
  lda first_fail
  sta RESULTS
  lda check_count
  sta RESULTS + 1
  lda fail_count
  sta RESULTS + 2
  lda #DONE
  sta done_mark
  sta RESULTS + 3

  lda #TILE_EMPTY
  jsr fill_nametables
  lda #$21
  ldx #$CC              ; row 14, column 12
  jsr set_vram
  lda first_fail
  jsr put_hex
  lda #TILE_EMPTY
  sta PPUDATA
  lda check_count
  jsr put_hex
  lda #TILE_EMPTY
  sta PPUDATA
  lda fail_count
  jsr put_hex
  lda #<palette_pass
  ldx #>palette_pass
  ldy fail_count
  beq :+
  lda #<palette_fail
  ldx #>palette_fail
: sta PALETTE_PTR
  stx PALETTE_PTR + 1
  jsr load_palette
  lda #0
  jsr reset_scroll
  lda #%00001010        ; background on
  sta PPUMASK
forever:
  jmp forever

nmi:
  rti

v_set:
  .byte $40
jump_table:
  .word jump_target, jump_second
palette_pass:
  .repeat 8
    .byte $2A, $2A, $2A, $30
  .endrepeat
palette_fail:
  .repeat 8
    .byte $16, $16, $16, $30
  .endrepeat

.segment "VECTORS"
  .word nmi, reset, irq_brk
