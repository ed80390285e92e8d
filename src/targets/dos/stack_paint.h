// The byte the start-up code writes over the free stack, so that a
// benchmark build can find how deep the stack ever went. Shared by the
// assembly of start.S and the C++ that reads it.
#pragma once

#define STACK_PAINT 0xA5
