/* KRAMBOLO.COM: code, data and stack in one 64 KB segment, loaded at 100h. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __file_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  /* The stack goes about 1.3 KB deep (see bench/README.md); the start-up
     code refuses to run with less than this much room above the static
     data. */
  __stack_floor = __bss_end + 0x2000;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) }
}

ASSERT(__file_end - 0x100 <= 60 * 1024, "KRAMBOLO.COM would be over 60 KB")
ASSERT(__stack_floor <= 0xFFF0, "no room for the stack in the segment")
