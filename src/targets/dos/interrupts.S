# The program's interrupt handlers. Each saves what it touches (only 16-bit
# halves, so the 32-bit registers of the interrupted code stay whole) and
# reaches the program's data through CS or the stored data segment, since it
# may interrupt code with any DS.
        .code16
        .text

# INT 08h, the timer at 1 kHz: one millisecond per interrupt. The handler
# that was installed before (the BIOS's, which counts the time of day and
# acknowledges the interrupt controller itself) gets interrupts at its own
# rate: each interrupt adds the timer's count (1193) to a 16-bit sum, and
# each carry out of it passes one on, as the BIOS's divisor of 65536 would
# have raised it: 1,193,182 / 65,536 = 18.2065 a second on average. The
# others are acknowledged here.
        .globl  on_timer_tick
on_timer_tick:
        pushw   %ds
        pushw   %ax
        movw    %cs:interrupt_data_segment, %ds
        addw    $1, tick_count
        adcw    $0, tick_count + 2
        addw    $1193, chain_sum
        jnc     1f
        pushfw                          # called as the processor calls it
        lcallw  *saved_timer_vector
        jmp     2f
1:      movb    $0x20, %al              # non-specific end of interrupt
        outb    %al, $0x20
2:      popw    %ax
        popw    %ds
        iret

# INT 23h (Ctrl-C, raised by DOS) and INT 1Bh (Ctrl-Break, raised by the
# BIOS keyboard handler): only a flag. The next call of the machine interface
# ends the program through the game's own way out; returning here lets DOS
# go on with the call it was in.
        .globl  on_break
on_break:
        movb    $1, %cs:break_requested
        iret

# INT 24h, a DOS critical error (a write-protected or missing disk): fail
# the call, so the save fails quietly instead of asking "Abort, Retry, Fail?"
# over the graphics.
        .globl  on_critical_error
on_critical_error:
        movb    $3, %al
        iret

        .section .note.GNU-stack, "", @progbits
