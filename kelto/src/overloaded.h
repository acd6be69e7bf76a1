#pragma once

namespace kelto {

// Builds one visitor for std::visit out of several lambdas.
template <typename... Lambdas>
struct overloaded : Lambdas... {
  using Lambdas::operator()...;
};

}  // namespace kelto
