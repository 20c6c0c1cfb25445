// The hand-over: where the shell gives its process to another program (the game, the end-screen
// viewer), as it replaces itself on a terminal. The program's run is over at this point; the
// page gets the program's file and its argument vector:
//
//   handOver(ui, { path, argv }, back)
//     path  the program's file in the set, as the shell resolved it ("LANTERN.EXE")
//     argv  its argument vector, argv[0] the file, then the arguments as the shell passes them
//     back  starts the shell again on the same set
//
// A web page cannot start such a program yet: the screen is cleared to say so, names the
// program, and offers the way back. Starting programs in the page belongs here.

/// Shows the hand-over screen for program in ui ({panel, message, detail, button}).
export function handOver(ui, program, back) {
  const name = program.path;
  ui.message.textContent = `${name} cannot start in a web page.`;
  ui.detail.textContent = 'The shell has handed over to it, as it does to start a program.';
  ui.panel.hidden = false;
  ui.button.onclick = () => {
    ui.panel.hidden = true;
    back();
  };
  ui.button.focus();
}
