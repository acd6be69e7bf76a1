#pragma once

namespace halvory {

// Builds one visitor for std::visit out of several lambdas.
template <typename... Lambdas>
struct overloaded : Lambdas... {
  using Lambdas::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang before 17).
template <typename... Lambdas>
overloaded(Lambdas...) -> overloaded<Lambdas...>;

}  // namespace halvory
