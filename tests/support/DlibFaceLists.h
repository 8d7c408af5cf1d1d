#pragma once
// The annotated face pictures that ship with dlib's source (examples/faces: PASCAL VOC pictures,
// their faces boxed in training.xml and testing.xml, and the same boxes with the 68 landmarks of
// dlib's shape model in *_with_face_landmarks.xml), read for the tests.
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct FacePoint {
    double x = 0, y = 0;
};

struct AnnotatedFace {
    double left = 0, top = 0, width = 0, height = 0;
    std::map<int, FacePoint> parts;  // landmark number -> point, when the list has them
};

struct AnnotatedPicture {
    std::string file;
    std::vector<AnnotatedFace> faces;
};

inline std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Just enough of XML for dlib's image lists: <image file='...'> elements holding
// <box top='' left='' width='' height=''> elements (a box with ignore='1' is left out), which may
// hold <part name='' x='' y=''/> elements.
class ImageListReader {
public:
    explicit ImageListReader(std::string text) : text_(std::move(text)) {}

    std::vector<AnnotatedPicture> Read() {
        std::vector<AnnotatedPicture> pictures;
        bool inBox = false;
        size_t at = 0;
        while ((at = text_.find('<', at)) != std::string::npos) {
            const size_t end = text_.find('>', at);
            if (end == std::string::npos) break;
            const std::string tag = text_.substr(at + 1, end - at - 1);
            at = end + 1;
            // A closing tag's name keeps its slash.
            const size_t nameStart = !tag.empty() && tag[0] == '/' ? 1 : 0;
            const std::string name =
                tag.substr(0, nameStart) + tag.substr(nameStart, tag.find_first_of(" \t\r\n/", nameStart) - nameStart);
            const std::map<std::string, std::string> attributes = Attributes(tag);
            if (name == "image") {
                pictures.push_back({Get(attributes, "file"), {}});
                inBox = false;
            } else if (name == "box" && !pictures.empty()) {
                inBox = Get(attributes, "ignore") != "1";
                if (inBox) {
                    pictures.back().faces.push_back({std::stod(Get(attributes, "left")),
                                                     std::stod(Get(attributes, "top")),
                                                     std::stod(Get(attributes, "width")),
                                                     std::stod(Get(attributes, "height")),
                                                     {}});
                }
                if (!tag.empty() && tag.back() == '/') inBox = false;
            } else if (name == "/box") {
                inBox = false;
            } else if (name == "part" && inBox) {
                pictures.back().faces.back().parts[std::stoi(Get(attributes, "name"))] = {
                    std::stod(Get(attributes, "x")), std::stod(Get(attributes, "y"))};
            }
        }
        return pictures;
    }

private:
    static std::map<std::string, std::string> Attributes(const std::string& tag) {
        std::map<std::string, std::string> attributes;
        size_t at = 0;
        while ((at = tag.find('=', at)) != std::string::npos) {
            size_t nameStart = tag.find_last_of(" \t\r\n", at);
            nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
            const char quote = at + 1 < tag.size() ? tag[at + 1] : '\0';
            const size_t valueEnd = quote == '\'' || quote == '"' ? tag.find(quote, at + 2) : std::string::npos;
            if (valueEnd == std::string::npos) break;
            attributes[tag.substr(nameStart, at - nameStart)] = tag.substr(at + 2, valueEnd - at - 2);
            at = valueEnd + 1;
        }
        return attributes;
    }
    static std::string Get(const std::map<std::string, std::string>& attributes, const std::string& key) {
        const auto it = attributes.find(key);
        return it == attributes.end() ? std::string() : it->second;
    }

    std::string text_;
};

// The pictures of the lists in `facesDir` (training then testing), e.g. {"training.xml",
// "testing.xml"}.
inline std::vector<AnnotatedPicture> ReadFaceLists(const std::string& facesDir, const std::vector<std::string>& lists) {
    std::vector<AnnotatedPicture> all;
    for (const std::string& list : lists) {
        std::vector<AnnotatedPicture> some = ImageListReader(ReadTextFile(facesDir + "/" + list)).Read();
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

}  // namespace testsupport
