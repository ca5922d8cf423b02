#!/usr/bin/env bash
# Installs what the build, the tests and the demo need, when something is missing.
# Quiet and quick when everything is already there.
set -euo pipefail

mode=${1:-}
need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_cmd cmake || need+=(cmake)
have_cmd ninja || need+=(ninja-build)
have_cmd g++ || need+=(g++)
have_cmd zip || need+=(zip)
have_cmd unzip || need+=(unzip)
have_cmd tmux || need+=(tmux)
have_cmd addr2line || need+=(binutils)
have_cmd dpkg-deb || need+=(dpkg)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
# `make fuzz` asks for clang too (scripts/install-deps.sh fuzz): its libFuzzer comes with it.
if [ "${1:-}" = fuzz ]; then have_cmd clang++ || need+=(clang); fi
# `make tidy` asks for clang-tidy (scripts/install-deps.sh tidy).
if [ "${1:-}" = tidy ]; then have_cmd clang-tidy || need+=(clang-tidy); fi
# `make format` and `make format-check` ask for clang-format (scripts/install-deps.sh format).
if [ "${1:-}" = format ]; then have_cmd clang-format || need+=(clang-format); fi
# `make deb` checks its package with lintian (scripts/install-deps.sh deb).
if [ "${1:-}" = deb ]; then have_cmd lintian || need+=(lintian); fi
# `make test-nfs` asks for QEMU and debootstrap (scripts/install-deps.sh nfs); the guests'
# kernel and NFS come as Debian packages inside the root that debootstrap makes.
if [ "${1:-}" = nfs ]; then
  have_cmd qemu-system-x86_64 || need+=(qemu-system-x86)
  have_cmd debootstrap || need+=(debootstrap)
  have_cmd mkfs.ext4 || need+=(e2fsprogs)
  have_cmd ss || need+=(iproute2)
fi

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi
script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
# Without root, and without a sudo that can let this user in here: the lines to run instead,
# said once, before anything is tried.
needs_root() {
  echo "Missing packages: ${need[*]}" >&2
  echo "Installing them needs root. As root, run:" >&2
  echo "  apt-get install -y --no-install-recommends ${need[*]}" >&2
  if have_cmd sudo; then
    echo "or, in a terminal where sudo can ask for your password: sudo '$script'${mode:+ $mode}" >&2
  fi
  echo "or run this script as root: su -c '$script${mode:+ $mode}'" >&2
  exit 1
}
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  have_cmd sudo || needs_root
  # sudo asks for a password on the terminal; with no terminal (a pipe, cron, CI) it can only
  # go on when it needs none.
  if ! sudo -n true 2>/dev/null && ! { : </dev/tty; } 2>/dev/null; then needs_root; fi
  SUDO=(sudo)
fi
echo "Installing: ${need[*]}"
failed() {
  [ ${#SUDO[@]} -eq 0 ] || needs_root
  echo "install-deps.sh: apt-get could not install ${need[*]} (above)" >&2
  exit 1
}
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq || failed
# Only what is named: recommended extras would pull in far more than a build needs.
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" || failed
