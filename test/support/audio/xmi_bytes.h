#ifndef TEST_SUPPORT_AUDIO_XMI_BYTES_H
#define TEST_SUPPORT_AUDIO_XMI_BYTES_H

// XMIDI files written by hand for tests: IFF chunks around a sequence's event bytes.
//   std::string file = TestSupport::xmiFile({TestSupport::xmiSequence({TestSupport::iffChunk("EVNT", events)})});

#include "support/audio/smf_bytes.h"

#include <string>
#include <vector>

namespace TestSupport {

// A chunk: its tag, its big-endian length (default: the data's) and its data padded to an even length.
inline std::string iffChunk(const std::string &tag, const std::string &data, long length = -1) {
	std::string s = tag + be32(length < 0 ? (uint32_t)data.size() : (uint32_t)length) + data;
	if (data.size() & 1)
		s += '\0';
	return s;
}

// One sequence: a "FORM" of type "XMID" around its chunks.
inline std::string xmiSequence(const std::vector<std::string> &chunks) {
	std::string body = "XMID";
	for (const std::string &c : chunks)
		body += c;
	return iffChunk("FORM", body);
}

// A directory announcing count sequences (default: as many as given), then the sequences.
inline std::string xmiFile(const std::vector<std::string> &sequences, int count = -1) {
	if (count < 0)
		count = (int)sequences.size();
	std::string cat = "XMID";
	for (const std::string &s : sequences)
		cat += s;
	return iffChunk("FORM", "XDIR" + iffChunk("INFO", bytes({count & 0xFF, (count >> 8) & 0xFF}))) +
	       iffChunk("CAT ", cat);
}

} // namespace TestSupport

#endif
