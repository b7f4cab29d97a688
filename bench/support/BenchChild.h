#pragma once

// A benchmark that starts this same program as a child process registers the
// child's entry here; main runs it instead of the benchmarks when flag is set in
// the environment, after every static object of the program exists.
using BenchChildEntry = int (*)();
bool RegisterBenchChild(const char* flag, BenchChildEntry entry);
// Runs the registered child entry when its flag is set; false otherwise.
bool RunBenchChildIfAsked(int& exitCode);
