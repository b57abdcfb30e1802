# The emoji pickers of the assignment editor (part of its room's library): the
# catalogue, the picker controls, the Unicode emoji editor and the WeChat code editor; and
# their resources, made at build time into the window's resources: the nine catalogues
# (from Debian's unicode-data and unicode-cldr-core) and the tab bar's pictures.
target_sources(corv_prefpane_assignment PRIVATE
  Assignment/Emoji/EmojiData/EmojiData.cpp
  Assignment/Emoji/EmojiData/EmojiSubGroupData.cpp
  Assignment/Emoji/EmojiData/EmojiGroupData.cpp
  Assignment/Emoji/EmojiData/EmojiList.cpp
  Assignment/Emoji/EmojiData/EmojiParser.cpp
  Assignment/Emoji/Controls/EmojiPictures.cpp
  Assignment/Emoji/Controls/CorvaneEmojiItemBackgroundView.cpp
  Assignment/Emoji/Controls/EmojiItemOutline.cpp
  Assignment/Emoji/Controls/CorvaneEmojiTabBarButtonView.cpp
  Assignment/Emoji/Controls/CorvaneEmojiStackView.cpp
  Assignment/Emoji/Controls/CorvaneEmojiSegmentedControlView.cpp
  Assignment/Emoji/Controls/EmojiTileButton.cpp
  Assignment/Emoji/Controls/EmojiCollectionViewItem.cpp
  Assignment/Emoji/Controls/EmojiTabViewItemHeaderView.cpp
  Assignment/Emoji/Controls/EmojiScrollView.cpp
  Assignment/Emoji/EmojiText.cpp
  Assignment/Emoji/EmojiTabViewItemViewControllerCombined.cpp
  Assignment/Emoji/EmojiAssignmentViewController.cpp
  Assignment/Emoji/WeChat/WeChatEmojiCodes.cpp
  Assignment/Emoji/WeChat/WeChatEmojiGridLayout.cpp
  Assignment/Emoji/WeChat/WeChatEmojiItem.cpp
  Assignment/Emoji/WeChat/WeChatEmojiViewItemViewController.cpp
  Assignment/Emoji/WeChat/WeChatEmojiAssignmentViewController.cpp)
# The editors' layouts (.ui beside their controllers, compiled by uic).
set_property(TARGET corv_prefpane_assignment PROPERTY AUTOUIC ON)

set(CORV_EMOJI_TEST_FILE /usr/share/unicode/emoji/emoji-test.txt CACHE FILEPATH "Unicode's emoji-test.txt")
set(CORV_CLDR_COMMON_DIR /usr/share/unicode/cldr/common CACHE PATH "CLDR's common folder (annotations)")
set(emoji_script ${CMAKE_CURRENT_SOURCE_DIR}/Assignment/Emoji/make-emoji-catalogues.py)
set(emoji_catalogues_stamp ${CMAKE_CURRENT_BINARY_DIR}/emoji_catalogues.stamp)
add_custom_command(OUTPUT ${emoji_catalogues_stamp}
  COMMAND /usr/bin/python3 ${emoji_script} ${CORV_EMOJI_TEST_FILE} ${CORV_CLDR_COMMON_DIR} ${CORV_PREFPANE_RESOURCES_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${emoji_catalogues_stamp}
  DEPENDS ${emoji_script} ${CORV_EMOJI_TEST_FILE}
  COMMENT "Making the emoji catalogues"
  VERBATIM)

add_executable(corv-emoji-tab-pictures Assignment/Emoji/tools/MakeEmojiTabPictures.cpp)
target_compile_options(corv-emoji-tab-pictures PRIVATE ${CORV_WARNINGS})
target_link_libraries(corv-emoji-tab-pictures PRIVATE Qt6::Gui)
set(emoji_pictures_stamp ${CMAKE_CURRENT_BINARY_DIR}/emoji_tab_pictures.stamp)
add_custom_command(OUTPUT ${emoji_pictures_stamp}
  COMMAND corv-emoji-tab-pictures ${CORV_PREFPANE_RESOURCES_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${emoji_pictures_stamp}
  DEPENDS corv-emoji-tab-pictures
  COMMENT "Drawing the emoji tab pictures"
  VERBATIM)
add_custom_target(brivel_emoji_resources ALL DEPENDS ${emoji_catalogues_stamp} ${emoji_pictures_stamp})
add_dependencies(brivel_resources brivel_emoji_resources)

if(CORV_BUILD_TESTS AND NOT CORV_FUZZ)
  add_subdirectory(Assignment/Emoji/tests)
endif()
