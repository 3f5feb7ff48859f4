// Standard error as a terminal, for a progress line that is updated in place
// and never left half drawn.
#pragma once

namespace kzm {

// True when standard error is a terminal (not a file, a pipe or nothing).
bool StandardErrorIsTerminal();
// The terminal's width in columns; 80 when it cannot be told.
int TerminalColumns();

// While armed, an interrupt (Ctrl+C) or a request to terminate first erases
// the line standard error's cursor stands on, then ends the process as it
// would have ended without this. Disarming restores the handlers that were
// there before.
void EraseLineOnInterrupt(bool armed);

}  // namespace kzm
