#pragma once

#include <CLI/CLI.hpp>

// Checks for number options that say what they expected in the player's terms. Every
// number must be finite: NaN passes a plain range test, since it compares false both ways.
namespace cli_checks {

CLI::Validator NumberFrom(double min, double max);
CLI::Validator NumberAtLeast(double min);
CLI::Validator NumberAbove(double min);
CLI::Validator WholeNumberFrom(long long min, long long max);
CLI::Validator WholeNumberAtLeast(long long min);

}  // namespace cli_checks
