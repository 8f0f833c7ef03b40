"""The suite's programs as the Python tests find them: in the build's bin
directory, under their own names or with the Windows ending."""

import os
import sys


def program(bin_dir, name, test):
    """The path of program `name` in bin_dir; ends the test `test` (its
    name, for the message) when it is not there."""
    for candidate in (name, name + ".exe"):
        path = os.path.join(bin_dir, candidate)
        if os.path.isfile(path):
            return path
    sys.exit(f"{test}: no {name} in {bin_dir}")
