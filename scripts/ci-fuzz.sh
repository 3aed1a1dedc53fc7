#!/bin/sh
# The fuzzing share of a CI run: every target, about two minutes in all, failing
# on any crash or broken invariant.
set -eu
exec "$(dirname "$0")/fuzz.sh" "${CI_FUZZ_SECONDS:-110}"
