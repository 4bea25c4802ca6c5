#pragma once

// The definitions of the special members that ast.hpp declares for its variant nodes; included
// only by the sources that generate them (ast.cpp, ast_type_nodes.cpp, ast_expr_nodes.cpp).

#include <new>
#include <type_traits>
#include <utility>

#include "syntax/ast.hpp"

// Assignment builds the new value first and then replaces the old one in place, instead of
// assigning the variants: the variants' own assignments would generate the assignment of every
// alternative and of every member below it, about a third of what these sources compile, for an
// operation the engine rarely does. Building first keeps `node = std::move(child-of-node)` sound.
// Moves stay noexcept, as the implicit ones were, so that vectors of nodes keep moving.
#define TAMRO_DEFINE_NODE_SPECIAL_MEMBERS(Node)                    \
  static_assert(std::is_nothrow_move_constructible_v<Node::Kind>); \
  Node::Node(const Node&) = default;                               \
  Node::Node(Node&&) noexcept = default;                           \
  Node& Node::operator=(const Node& other) {                       \
    if (this != &other) {                                          \
      Node copy(other);                                            \
      this->~Node();                                               \
      new (this) Node(std::move(copy));                            \
    }                                                              \
    return *this;                                                  \
  }                                                                \
  Node& Node::operator=(Node&& other) noexcept {                   \
    if (this != &other) {                                          \
      Node taken(std::move(other));                                \
      this->~Node();                                               \
      new (this) Node(std::move(taken));                           \
    }                                                              \
    return *this;                                                  \
  }                                                                \
  Node::~Node() = default
