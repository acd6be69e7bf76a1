#pragma once

#include <QWindow>

#include <functional>

namespace vorrand::vexal {

// The native window a hosted plugin's editor is embedded in: a dialog that stays on top, sized
// to the editor, and that reports when the user closes it.
class AudioPluginWindow : public QWindow {
 public:
  AudioPluginWindow();
  void SetSize(int width, int height);
  void SetWindowWillCloseCallback(std::function<void()> callback) {
    will_close_ = std::move(callback);
  }

 protected:
  bool event(QEvent* event) override;

 private:
  std::function<void()> will_close_;
};

}  // namespace vorrand::vexal
