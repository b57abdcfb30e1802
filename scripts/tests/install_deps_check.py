#!/usr/bin/env python3
"""scripts/install-deps as root on a machine in a user and mount namespace of the test's own:
/etc is a folder of the test's, and the package tools are stand-ins that say which packages
are missing and "install" them (udev's installation makes /etc/udev and udevadm, as the
package does). On a fresh machine without udev one run installs udev and the developer's
udev rule; on a machine that has everything the rule is installed too.

Usage: install_deps_check.py INSTALL_DEPS_SCRIPT
Exits 77 (skipped) where the machine makes no user namespace.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None
RULE = "70-corvane-developer.rules"

DPKG_QUERY = """#!/bin/sh
# dpkg-query -W -f=FORMAT PACKAGE: installed unless the package is listed as missing.
package=$3
if grep -qx "$package" "$STAND_IN/missing"; then exit 1; fi
printf 'install ok installed'
"""

APT_GET = """#!/bin/sh
echo "apt-get $*" >> "$STAND_IN/apt.log"
[ "$1" = install ] || exit 0
for package in "$@"; do
  case $package in -*|install) continue ;; esac
  grep -vx "$package" "$STAND_IN/missing" > "$STAND_IN/missing.new" || true
  mv "$STAND_IN/missing.new" "$STAND_IN/missing"
  if [ "$package" = udev ]; then
    mkdir -p /etc/udev
    printf '#!/bin/sh\\nexit 0\\n' > "$STAND_IN/bin/udevadm"
    chmod +x "$STAND_IN/bin/udevadm"
  fi
done
"""


def namespaces_available():
    try:
        return subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "true"],
                              capture_output=True).returncode == 0
    except OSError:
        return False


class InstallDeps(unittest.TestCase):
    def run_on_machine(self, missing, etc_has_udev):
        """Runs the script with `missing` packages missing; returns (status, output, etc)."""
        top = tempfile.mkdtemp(prefix="install deps ")
        self.addCleanup(shutil.rmtree, top)
        stand_in = os.path.join(top, "stand-in")
        etc = os.path.join(top, "etc")
        os.makedirs(os.path.join(stand_in, "bin"))
        os.makedirs(etc)
        if etc_has_udev:
            os.makedirs(os.path.join(etc, "udev"))
            with open(os.path.join(stand_in, "bin", "udevadm"), "w") as f:
                f.write("#!/bin/sh\nexit 0\n")
        for name, text in (("dpkg-query", DPKG_QUERY), ("apt-get", APT_GET)):
            with open(os.path.join(stand_in, "bin", name), "w") as f:
                f.write(text)
        for name in os.listdir(os.path.join(stand_in, "bin")):
            os.chmod(os.path.join(stand_in, "bin", name), 0o755)
        with open(os.path.join(stand_in, "missing"), "w") as f:
            f.write("".join(p + "\n" for p in missing))
        # The stand-ins first; udevadm is the stand-in's once udev is "installed" (until then
        # /etc/udev is missing, whatever this machine has).
        path = os.path.join(stand_in, "bin") + ":" + os.environ.get("PATH", "/usr/bin:/bin")
        env = dict(os.environ, STAND_IN=stand_in, PATH=path)
        env.pop("CORV_VENDOR_ID", None)
        ran = subprocess.run(
            ["unshare", "--user", "--map-root-user", "--mount", "/bin/sh", "-c",
             'mount --bind "$1" /etc && exec /bin/bash "$2"', "sh", etc, SCRIPT],
            env=env, capture_output=True, text=True)
        return ran.returncode, ran.stdout + ran.stderr, etc, stand_in

    def test_a_machine_without_udev_gets_the_rule_in_one_run(self):
        status, output, etc, stand_in = self.run_on_machine(["udev"], etc_has_udev=False)
        self.assertEqual(status, 0, output)
        with open(os.path.join(stand_in, "apt.log")) as f:
            self.assertIn("udev", f.read().split(), "udev was not installed")
        self.assertTrue(os.path.isfile(os.path.join(etc, "udev", "rules.d", RULE)),
                        "the rule waits for a second run:\n" + output)

    def test_a_machine_with_every_package_gets_the_rule(self):
        status, output, etc, stand_in = self.run_on_machine([], etc_has_udev=True)
        self.assertEqual(status, 0, output)
        self.assertFalse(os.path.exists(os.path.join(stand_in, "apt.log")), "apt-get ran with nothing missing")
        self.assertTrue(os.path.isfile(os.path.join(etc, "udev", "rules.d", RULE)), output)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    if not namespaces_available():
        print("skipped: this machine makes no user and mount namespace for the test")
        sys.exit(77)
    unittest.main()
