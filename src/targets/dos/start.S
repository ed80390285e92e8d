# The entry of KRAMBOLO.COM. DOS loads the file at offset 100h of one 64 KB
# segment and starts it with CS = DS = ES = SS, SP near the top of that
# segment: the tiny model that g++ -m16 code takes for granted, which also
# wants the direction flag clear and the high halves of ESP and EBP zero.
#include "targets/dos/stack_paint.h"

        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        # Up to the CPU check only 8086 instructions, so that an older
        # machine can still say why the program stops.
        pushf                           # the flags as DOS gave them
        pushf
        pop     %ax
        mov     %ax, %cx
        and     $0x0fff, %ax            # try to clear flag bits 12-15
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xf000, %ax
        cmp     $0xf000, %ax            # an 8086 or 8088 keeps them set
        je      too_old
        mov     %cx, %ax
        or      $0xf000, %ax            # try to set them
        push    %ax
        popf
        pushf
        pop     %ax
        test    $0xf000, %ax            # a 286 in real mode keeps them clear
        jz      too_old
        popf

        cld
        movzwl  %sp, %esp
        xorl    %ebp, %ebp

        # The static data, the stack and room between them must fit below
        # the stack pointer DOS gave (less than 64 KB of free memory lowers it).
        mov     $__stack_floor, %ax
        cmp     %ax, %sp
        jb      no_room

        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb

        # Paint the free stack so that a benchmark build can tell how deep it
        # went (a little is left unpainted for this frame).
        mov     %sp, initial_stack_pointer
        mov     $__bss_end, %di
        mov     %sp, %cx
        sub     $16, %cx
        sub     %di, %cx
        mov     $STACK_PAINT, %al
        rep stosb

        # The timer interrupt finds the program's data through this.
        mov     %ds, interrupt_data_segment

        calll   dos_main                # never returns

too_old:
        popf
        mov     $too_old_text, %dx
        jmp     refuse
no_room:
        mov     $no_room_text, %dx
refuse:
        mov     $0x09, %ah              # print the $-terminated text
        int     $0x21
        mov     $0x4c01, %ax            # exit code 1
        int     $0x21

too_old_text:
        .ascii  "Krambolo needs a 386 or later.\r\n$"
no_room_text:
        .ascii  "Krambolo needs 64 KB of free memory.\r\n$"

        .section .note.GNU-stack, "", @progbits
