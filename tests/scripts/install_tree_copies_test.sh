#!/usr/bin/env bash
# A shipped file removed from the sources leaves the build's installation
# tree at the next build; what the programs wrote there stays.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/project/shipped/lang"
echo one >"$work/project/shipped/kept.txt"
echo two >"$work/project/shipped/lang/removed.txt"
cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(copies NONE)
set(TRADER_INSTALL_TREE \${CMAKE_BINARY_DIR}/bin)
include($root/cmake/TraderTargets.cmake)
trader_copy_tree(shipped_files \${CMAKE_SOURCE_DIR}/shipped res)
CMAKE
cmake -S "$work/project" -B "$work/build" -G Ninja >/dev/null
cmake --build "$work/build" >/dev/null
tree=$work/build/bin/res
[[ -f $tree/kept.txt && -f $tree/lang/removed.txt ]] || { echo "the shipped files were not copied"; exit 1; }
echo written >"$tree/lang/written-by-the-terminal.txt"

rm "$work/project/shipped/lang/removed.txt"
cmake --build "$work/build" >/dev/null
fail=0
[[ -e $tree/lang/removed.txt ]] && { echo "the copy of a removed file stayed"; fail=1; }
[[ -f $tree/kept.txt ]] || { echo "a shipped file's copy went"; fail=1; }
[[ -f $tree/lang/written-by-the-terminal.txt ]] || { echo "a file the programs wrote went"; fail=1; }
exit $fail
