"""The desktop tests' command line: the paths a test is given, then unittest's own options and
test names."""

import argparse
import os
import sys
import unittest


def run_tests(into, *options):
    """Reads each --option (a required path) into into[OPTION], upper case with underscores for
    dashes and made absolute, then runs the calling module's tests with the other arguments.
    A test module calls it with its globals()."""
    parser = argparse.ArgumentParser()
    for option in options:
        parser.add_argument("--" + option, required=True)
    args, rest = parser.parse_known_args()
    for option in options:
        name = option.replace("-", "_")
        into[name.upper()] = os.path.abspath(getattr(args, name))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
