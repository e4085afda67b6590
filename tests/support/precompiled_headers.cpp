// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing of its own: the object library around it holds the tests'
// precompiled headers, which the test programs reuse.
