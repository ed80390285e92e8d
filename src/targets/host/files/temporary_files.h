// The temporary files the run has open (an output, the recording, a record
// being saved), so that a signal that ends the run takes them with it: a
// half-written file is no output, and can be hundreds of megabytes.
#pragma once

// Names kept while they stand; at most a few at once (a name that does not
// fit the list is simply not removed by a signal).
void track_temporary(const char *name);
void untrack_temporary(const char *name);

// Removes every tracked file; safe in a signal handler.
void remove_temporaries();

// The ending signals (ending_signals.h) remove the temporary files, then end
// the program as the signal would have: for a run that has no handlers of
// its own (the headless one).
void remove_temporaries_on_signals();
