#pragma once

// Binary search over a sorted range without `<algorithm>`, which under C++20 brings the ranges
// algorithms along: about a fifth of a second in every source that includes it.

namespace tamro {

// The first element of `[first, last)` for which `before` is false. `before` holds for a prefix
// of the range and for nothing after it, as `element < key` does on a range sorted by `<`.
template <class It, class Before>
It first_not_before(It first, It last, Before before) {
  auto count = last - first;
  while (count > 0) {
    const auto half = count / 2;
    const It middle = first + half;
    if (before(*middle)) {
      first = middle + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

}  // namespace tamro
