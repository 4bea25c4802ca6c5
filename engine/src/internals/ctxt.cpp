#include "internals/ctxt.hpp"

#include <exception>

#include "base/panic.hpp"

namespace tamro::internals {

namespace {

[[noreturn]] void used_after_finish() { panic("error collector used after it was finished"); }

}  // namespace

ErrorCollector::~ErrorCollector() noexcept(false) {
  // Throwing while another exception unwinds would terminate the process; that exception is the
  // one worth reporting anyway. Any exception in flight counts, not only those raised after this
  // collector was made: a collector living inside a destructor that runs during unwinding must
  // not throw out of it either.
  if (pending_.has_value() && std::uncaught_exceptions() == 0) {
    pending_.reset();
    panic("forgot to check for errors");
  }
}

ErrorCollector::Recording::Recording(const ErrorCollector& collector) : collector_(collector) {
  if (!collector.pending_.has_value()) used_after_finish();
  if (collector.recording_) panic("error collector reported to while recording another error");
  collector.recording_ = true;
}

void ErrorCollector::Recording::append(syntax::CompileError error) const {
  // Checked again: printing the node or the message may have run arbitrary code.
  if (!collector_.pending_.has_value()) used_after_finish();
  collector_.pending_->push_back(std::move(error));
}

void ErrorCollector::push_parse_error(syntax::CompileError error) const {
  const Recording recording(*this);
  recording.append(std::move(error));
}

Optional<syntax::CompileError> ErrorCollector::finish() && {
  if (!pending_.has_value()) used_after_finish();
  List<syntax::CompileError> errors = std::move(*pending_);
  pending_.reset();
  if (errors.empty()) return std::nullopt;
  syntax::CompileError combined = std::move(errors.front());
  for (std::size_t i = 1; i < errors.size(); ++i) combined.combine(std::move(errors[i]));
  return combined;
}

}  // namespace tamro::internals
