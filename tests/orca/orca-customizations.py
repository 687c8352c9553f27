# Orca's own extension point, loaded from its preferences folder (orca -u):
# for the tests that run Orca, its debug log is written line by line, so a
# test that waits for a "SPEECH OUTPUT" line sees it as soon as Orca speaks.
# No braille display is attached.
from orca import debug, settings

if debug.debugFile:
    debug.debugFile.reconfigure(line_buffering=True)
settings.enableBraille = False
