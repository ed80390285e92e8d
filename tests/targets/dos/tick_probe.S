# TICKS.COM: the BIOS's tick count (INT 1Ah, AH = 00h: CX:DX) into a file of
# four bytes, low word first: TICKA.DAT the first time, TICKB.DAT the second.
# The count is read just as it changes, and at once the probe marks the
# moment on the OPL chip: a key-on of channel 8 (B8h = 3Fh) and its key-off
# (B8h = 00h). DOSBox's raw OPL capture, running from the first probe to the
# second, times the marks by the emulated machine's own clock.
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
        xorb    %ah, %ah                # the tick count now
        int     $0x1a
        movw    %dx, %si
2:      xorb    %ah, %ah                # wait for the next tick
        int     $0x1a
        cmpw    %dx, %si
        je      2b
        movw    %dx, count
        movw    %cx, count + 2
        movb    $0x3f, %ah              # the marks
        call    mark
        xorb    %ah, %ah
        call    mark
        popw    %dx
        xorw    %cx, %cx
        movb    $0x3c, %ah              # create the file
        int     $0x21
        jc      3f
        movw    %ax, %bx
        movw    $4, %cx
        movw    $count, %dx
        movb    $0x40, %ah              # write the count
        int     $0x21
        movb    $0x3e, %ah              # close
        int     $0x21
3:      movw    $0x4c00, %ax
        int     $0x21

# OPL register B8h := AH.
mark:   movw    $0x388, %dx
        movb    $0xb8, %al
        outb    %al, %dx
        incw    %dx
        movb    %ah, %al
        outb    %al, %dx
        ret

name_a: .asciz  "TICKA.DAT"
name_b: .asciz  "TICKB.DAT"
count:  .word   0, 0
