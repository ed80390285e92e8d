# TICKS.COM: the BIOS's tick count (INT 1Ah, AH = 00h: CX:DX) into a file of
# four bytes, low word first: TICKA.DAT the first time, TICKB.DAT the second.
# The files' times on the host say when each count was read.
        .code16
        .text
        .globl  _start
_start:
        movw    $name_a, %dx
        movw    $0x3d00, %ax            # open TICKA.DAT for reading
        int     $0x21
        jc      1f
        movw    %ax, %bx
        movb    $0x3e, %ah              # it is there: close it
        int     $0x21
        movw    $name_b, %dx
1:      pushw   %dx
        xorb    %ah, %ah                # read the tick count
        int     $0x1a
        movw    %dx, count
        movw    %cx, count + 2
        popw    %dx
        xorw    %cx, %cx
        movb    $0x3c, %ah              # create the file
        int     $0x21
        jc      2f
        movw    %ax, %bx
        movw    $4, %cx
        movw    $count, %dx
        movb    $0x40, %ah              # write the count
        int     $0x21
        movb    $0x3e, %ah              # close
        int     $0x21
2:      movw    $0x4c00, %ax
        int     $0x21
name_a: .asciz  "TICKA.DAT"
name_b: .asciz  "TICKB.DAT"
count:  .word   0, 0
