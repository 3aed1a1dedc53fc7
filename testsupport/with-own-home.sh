#!/bin/sh
# Runs one test program with a home and configuration folder of its own,
# removed afterwards, so that no test reads or writes the user's.
#
#     with-own-home.sh PROGRAM [ARGUMENT...]
home=$(mktemp -d "${TMPDIR:-/tmp}/quendle-test-home.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
HOME=$home
XDG_CONFIG_HOME=$home/.config
XDG_DATA_HOME=$home/.local/share
XDG_CACHE_HOME=$home/.cache
XDG_STATE_HOME=$home/.local/state
XDG_RUNTIME_DIR=$home/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR
"$@"
