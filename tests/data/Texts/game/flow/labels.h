// A label given a text in one language, and words of the ad network without their Russian.
void Show(ink::Label& label) { label.SetText("level " + std::to_string(3)); }
constexpr Words kTitle{"Advertisement", ""};
