// The web target's program: the page's machine, then the game. The game's
// waits return to the browser (ASYNCIFY), so main() runs to the program's end
// as it does on a PC.
#include "platform/platform.h"
#include "screens/program_flow.h"
#include "targets/web/web_machine.h"

WebMachine &web_machine() {
  static WebMachine machine;
  return machine;
}

int main() {
  web_machine();
  exit_program(run_game());
}
