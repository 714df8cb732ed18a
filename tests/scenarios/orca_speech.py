#!/usr/bin/python3
"""Runs the screen reader Orca (Debian's orca) with its debug output written
to a file as it goes, so that a scenario can wait for what Orca says:

    orca_speech.py DEBUG_FILE PREFS_DIR

Orca's own --debug-file writes through a block buffer: the last things said
would reach the file only kilobytes later. Here the file is flushed five
times a second. No speech server is needed: every utterance is in the file
as a line "SPEECH OUTPUT: '...'".

Orca on its own refuses to start beside another Orca of the same user, and
its --replace kills that one: scenarios run side by side, each with a bus
of its own, so this Orca neither looks for nor takes the process name of
another."""
import importlib.machinery
import importlib.util
import sys
import threading
import time


def flush_debug_file():
    from orca import debug
    while True:
        time.sleep(0.2)
        f = debug.debugFile
        if f is not None:
            try:
                f.flush()
            except (OSError, ValueError):
                pass


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    debug_file, prefs = sys.argv[1], sys.argv[2]
    loader = importlib.machinery.SourceFileLoader("orca_launcher", "/usr/bin/orca")
    spec = importlib.util.spec_from_loader("orca_launcher", loader)
    launcher = importlib.util.module_from_spec(spec)
    loader.exec_module(launcher)
    launcher.otherOrcas = lambda: []
    launcher.setProcessName = lambda name: None
    sys.argv = ["orca", "--user-prefs", prefs, "--debug-file", debug_file]
    threading.Thread(target=flush_debug_file, daemon=True).start()
    return launcher.main()


if __name__ == "__main__":
    sys.exit(main())
