#pragma once

#include <QEvent>
#include <QSize>

#include <functional>

namespace vorrand::vexal {

// What every editor window shares: a fixed-size dialog that stays on top and reports when the
// user closes it, so its owner can tear the editor down at the next chance.
template <typename WindowBase>
class EditorDialog : public WindowBase {
 public:
  EditorDialog() { this->setFlags(this->flags() | Qt::Dialog | Qt::WindowStaysOnTopHint); }

  void SetSize(int width, int height) {
    this->setMinimumSize(QSize(width, height));
    this->setMaximumSize(QSize(width, height));
    this->resize(width, height);
  }

  void SetWindowWillCloseCallback(std::function<void()> callback) {
    will_close_ = std::move(callback);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Close && will_close_) {
      will_close_();
    }
    return WindowBase::event(event);
  }

 private:
  std::function<void()> will_close_;
};

}  // namespace vorrand::vexal
