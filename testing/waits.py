"""How long the programs the tests run beside them (plug-ins, peers) wait for what is to come."""
import os


def patience():
    """The longest wait, in seconds: a ceiling only a hang reaches, longer in the slower
    test runs (CORV_TEST_SLOWDOWN, as for the tests' own waits)."""
    try:
        factor = float(os.environ.get("CORV_TEST_SLOWDOWN", "1"))
    except ValueError:
        factor = 1.0
    return 120 * (factor if 1 <= factor <= 100 else 1.0)
