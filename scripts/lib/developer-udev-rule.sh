# Sourced by scripts/install-deps: the developer's udev rule, which gives the user at the
# seat access to the maker's devices on a machine that runs the suite from a build tree.
#
# It has a name of its own beside the package's rule: udev takes a file in /etc in place of
# one of the same name in /usr/lib, so a rule named as the package's would hide every later
# version of the package's rule on this machine.
CORV_DEVELOPER_UDEV_RULE=70-corvane-developer.rules
# The name install-deps gave the rule before, which is the package's.
CORV_PACKAGE_UDEV_RULE=70-corvane.rules
# The first comment line of every copy made from the template (by the build or by
# install-deps), whatever its vendor id.
CORV_UDEV_RULE_MARK='# Generated from Platform/hid/udev/70-corvane.rules.in '

# corv_install_developer_udev_rule ROOT RULES_DIR: writes the rule made from ROOT's template
# with the build's vendor id (CORV_VENDOR_ID or the build's default) to RULES_DIR, and
# removes a copy of the template left there under the package's name (an administrator's
# own rule of that name stays). Says what it changed; 1 when the vendor id or the template
# is not usable.
corv_install_developer_udev_rule() {
  local root=$1 dir=$2 template vendor hex4 rule old
  template="$root/Platform/hid/udev/70-corvane.rules.in"
  vendor=${CORV_VENDOR_ID:-$(sed -n 's/^set(CORV_VENDOR_ID "\(0x[0-9A-Fa-f]*\)".*/\1/p' "$root/Platform/hid/CMakeLists.txt")}
  [ -f "$template" ] && [[ $vendor =~ ^0x[0-9A-Fa-f]{1,4}$ ]] || return 1
  hex4=$(printf '%04X' "$((vendor))")
  rule=$(sed -e "s/@CORV_VENDOR_ID@/$vendor/g" -e "s/@CORV_VENDOR_ID_HEX4@/$hex4/g" "$template")
  mkdir -p "$dir"
  if [ "$(cat "$dir/$CORV_DEVELOPER_UDEV_RULE" 2>/dev/null)" != "$rule" ]; then
    printf '%s\n' "$rule" >"$dir/$CORV_DEVELOPER_UDEV_RULE.tmp"
    mv "$dir/$CORV_DEVELOPER_UDEV_RULE.tmp" "$dir/$CORV_DEVELOPER_UDEV_RULE"
    echo "install-deps: installed $dir/$CORV_DEVELOPER_UDEV_RULE"
  fi
  old="$dir/$CORV_PACKAGE_UDEV_RULE"
  if [ -f "$old" ] && grep -qF "$CORV_UDEV_RULE_MARK" "$old"; then
    rm -f "$old"
    echo "install-deps: removed $old, which hid the package's rule of that name"
  fi
}
