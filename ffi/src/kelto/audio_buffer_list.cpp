/*
 * Gives the caller its own list of the texts the controller reports for audio buffers in use, to
 * be read by index and then destroyed.
 */
#include "kelto/handles.h"

extern "C" {

KeltoAudioBufferList* kelto_controller_copy_audio_buffers_in_use(KeltoController* controller) {
  return new KeltoAudioBufferList{controller->controller.get_audio_buffers_in_use()};
}

uint64_t kelto_audio_buffer_list_get_size(const KeltoAudioBufferList* list) {
  return list->texts.size();
}

char* kelto_audio_buffer_list_copy_at_index(const KeltoAudioBufferList* list, uint64_t index) {
  // An index past the end yields an empty text, which still has to be released.
  return kelto::ffi::copy_out(index < list->texts.size() ? std::string_view(list->texts[index])
                                                         : std::string_view());
}

void kelto_audio_buffer_list_destroy(KeltoAudioBufferList* list) {
  delete list;
}

}  // extern "C"
