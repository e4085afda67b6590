#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Stands in for a checking tool that is not installed, so that its test fails
# with the reason instead of vanishing from the list.
echo "$1 is not installed: scripts/install-deps installs it" >&2
exit 1
