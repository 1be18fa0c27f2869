// SPDX-License-Identifier: MIT
// The two folders a replay program reads, defined per target by a generated one-line
// source, so that the replay tests themselves are compiled once for every target.
#pragma once

extern const char* const replayCorpus;      // the target's seed corpus
extern const char* const replayRegressions; // inputs of its past failures, maybe none
