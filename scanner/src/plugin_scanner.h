#pragma once

namespace vorrand::trevan {

// The whole scanner program: loads every plugin it can find once and writes what it learned as a
// known-plugin list. Answers the process's exit status.
int main(int argc, char** argv);

}  // namespace vorrand::trevan
