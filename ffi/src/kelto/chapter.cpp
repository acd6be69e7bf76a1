/*
 * Exposes the chapter operations of the project controller as plain C functions. Edits wrap the
 * raw integer id in ChapterId and forward it, while the per-chapter getters look the chapter up
 * first and fall back to an empty, zero or false value when nothing is found. Incoming text must
 * pass a UTF-8 check before the controller is called, and outgoing text is a copy that the caller
 * has to release. The controller handle is dereferenced without a test, so it must not be null.
 */
#include "kelto/handles.h"

using kelto::models::ChapterId;

namespace {

// May return null, which each getter turns into its own default; no caller keeps the pointer
// beyond its own return.
const kelto::models::Chapter* find(KeltoController* controller, uint64_t chapter_id) {
  return controller->controller.get_chapter(ChapterId{chapter_id});
}

}  // namespace

extern "C" {

uint64_t kelto_controller_get_number_of_chapters(KeltoController* controller) {
  return controller->controller.number_of_chapters();
}

// A missing id comes back as -1, so test for a negative result before passing the value on as an
// unsigned chapter id.
int64_t kelto_controller_get_chapter_id_at_index(KeltoController* controller, uint64_t index) {
  return kelto::ffi::id_or_none(controller->controller.chapter_id_at_index(index));
}

void kelto_controller_add_chapter(KeltoController* controller, double start_seconds) {
  controller->controller.add_new_chapter(start_seconds);
}

void kelto_controller_delete_chapter(KeltoController* controller, uint64_t chapter_id) {
  controller->controller.delete_chapter(ChapterId{chapter_id});
}

void kelto_controller_shift_chapter(KeltoController* controller, uint64_t chapter_id,
                                    double start_seconds) {
  controller->controller.shift_chapter(ChapterId{chapter_id}, start_seconds);
}

void kelto_controller_select_chapter(KeltoController* controller, uint64_t chapter_id) {
  controller->controller.select_chapter(ChapterId{chapter_id});
}

void kelto_controller_deselect_chapter(KeltoController* controller) {
  controller->controller.deselect_chapter();
}

bool kelto_controller_has_selected_chapters(KeltoController* controller) {
  return controller->controller.has_selected_chpaters();
}

// An unknown chapter still goes through copy_out, as empty text, so the caller releases the result
// the same way in both cases.
char* kelto_chapter_copy_title(KeltoController* controller, uint64_t chapter_id) {
  const auto* chapter = find(controller, chapter_id);
  return kelto::ffi::copy_out(chapter ? std::string_view(chapter->title) : std::string_view());
}

// An unknown chapter reads as 0.0, so the number alone does not prove that the chapter exists.
double kelto_chapter_from_sec(KeltoController* controller, uint64_t chapter_id) {
  const auto* chapter = find(controller, chapter_id);
  return chapter ? chapter->from_sec : 0.0;
}

bool kelto_chapter_is_selected(KeltoController* controller, uint64_t chapter_id) {
  const auto* chapter = find(controller, chapter_id);
  return chapter && chapter->is_selected;
}

void kelto_chapter_set_title(KeltoController* controller, uint64_t chapter_id, const char* title) {
  // A null or non-UTF-8 title skips the call and leaves the chapter as it was, while an empty
  // title is valid and is passed on.
  if (const auto text = kelto::ffi::utf8_argument(title)) {
    controller->controller.set_chapter_title(ChapterId{chapter_id}, std::string(*text));
  }
}

char* kelto_chapter_copy_url(KeltoController* controller, uint64_t chapter_id) {
  const auto* chapter = find(controller, chapter_id);
  return kelto::ffi::copy_out(chapter ? std::string_view(chapter->url) : std::string_view());
}

char* kelto_chapter_copy_image(KeltoController* controller, uint64_t chapter_id) {
  const auto* chapter = find(controller, chapter_id);
  return kelto::ffi::copy_out(chapter ? std::string_view(chapter->image) : std::string_view());
}

void kelto_controller_set_chapter_details(KeltoController* controller, uint64_t chapter_id,
                                          const char* title, const char* url, const char* image) {
  // The title is required, but a null url or image counts as empty text.
  const auto title_text = kelto::ffi::utf8_argument(title);
  const auto url_text = kelto::ffi::optional_utf8_argument(url);
  const auto image_text = kelto::ffi::optional_utf8_argument(image);
  // One combined test keeps the edit whole: a good title and a null url with an image that is not
  // UTF-8 change nothing.
  if (title_text && url_text && image_text) {
    controller->controller.set_chapter_details(ChapterId{chapter_id}, std::string(*title_text),
                                               std::string(*url_text), std::string(*image_text));
  }
}

}  // extern "C"
