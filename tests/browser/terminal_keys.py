# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""Terminal-equal keys and transcripts: for the same keys the page's screen
is exactly what the console program shows at a terminal."""

import json
import pathlib
import re
import urllib.parse
import urllib.request

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from common import page_row
from common import (ARGS, BACKSPACE, CONTROL_D, CONTROL_J, CONTROL_M, CONTROL_SHIFT_D, TYPO_LINE,
    contrast, cursor_style, has_ended, load_page, page_screen, page_url, pasted, press,
    screen_text, terminal_screen, text_box, typed, wait_for_prompt, wait_until)
from common import FIRST_PROMPT, GAS_RATE, SECOND_PROMPT


# Interactive cases beyond the transcripts, each checked against the
# console program at a terminal with the same keys.
KEY_CASES = [
    ("a typo asked again", [typed("abc\n"), typed("10\n"), typed("3\n")]),
    ("Backspace edits an answer before Enter", [typed("12"), BACKSPACE, typed("0\n"),
                                                typed("3\n")]),
    ("Backspace on an empty line erases nothing", [BACKSPACE, typed("10\n"), typed("3\n")]),
    ("a paste of two lines", [pasted("10\n3\n")]),
    ("Ctrl-D at the first question", [CONTROL_D]),
    ("Ctrl-D at the second question", [typed("10\n"), CONTROL_D]),
    ("a typo ended by Ctrl-D", [typed("abc"), CONTROL_D, typed("10\n"), typed("3\n")]),
    # Ctrl-D hands over the line without its end: the number goes on (103).
    ("a number handed over by Ctrl-D", [typed("10"), CONTROL_D, typed("3\n"), typed("2\n")]),
    ("one digit handed over by Ctrl-D", [typed("1"), CONTROL_D, typed("0\n"), typed("3\n")]),
    ("text left over from the first line", [typed("10abc\n"), typed("3\n")]),
    ("figures beyond single precision", [typed("1e20 1e20\n")]),
    ("figures beyond single precision, one per line", [typed("1e20\n"), typed("1e20\n")]),
    # A terminal echoes every character of a line and hands over 4095 of
    # them with its end.
    ("a typed line of 4,100 characters", [typed("1" * 4100 + "\n"), typed("3\n")]),
    # (Alone in its paste: a terminal drops what a paste holds after a line
    # that has filled its buffer, until the program has read that line.)
    ("a pasted line of 5,000 characters", [pasted("2" * 5000 + "\n"), typed("10\n"),
                                            typed("3\n")]),
    # 4,095 zeros are handed over, the 5 after them is not: the answer is 0.
    ("a line of 4,096 characters", [pasted("0" * 4095 + "5\n"), typed("3\n")]),
    # 4,095 characters are all handed over: the answer is 5.
    ("a line of 4,095 characters", [pasted("0" * 4094 + "5\n"), typed("3\n")]),
    # 6,000 bytes: the first 4,095 of them end in half a character.
    ("a line of 3,000 two-byte characters", [pasted("\u00e9" * 3000 + "\n"), typed("10\n"),
                                              typed("3\n")]),
    # Ctrl-D hands over a typo at once, with Shift or Caps Lock held too.
    ("Ctrl-D with Shift", [typed("abc"), CONTROL_SHIFT_D, typed("10\n"), typed("3\n")]),
    # Backspace erases a character, a code point: the accent typed after a
    # letter, the emoji style after a symbol, not the whole of what is drawn
    # as one. (Keys outside the Basic Multilingual Plane, most emoji, no
    # driver types.)
    ("Backspace after a combining accent", [typed("1e\u0301"), BACKSPACE, BACKSPACE,
                                             typed("0\n"), typed("3\n")]),
    ("Backspace after an emoji style", [typed("1\u2764\ufe0f"), BACKSPACE, BACKSPACE,
                                         typed("0\n"), typed("3\n")]),
    ("one Backspace after an accent", [typed("a\u0301"), BACKSPACE, typed("\n"),
                                        typed("10\n"), typed("3\n")]),
    # White space alone is not an empty line: Ctrl-D hands it over.
    ("Ctrl-D after spaces", [typed("  "), CONTROL_D, typed("10\n"), typed("3\n")]),
    ("a paste of more lines than the dialogue takes", [pasted("10\n3\n7\n")]),
    # A line feed and a carriage return end a line, as Enter does.
    ("Ctrl-J and Ctrl-M end a line", [typed("10"), CONTROL_J, typed("3"), CONTROL_M]),
    ("a paste after a digit typed", [typed("1"), pasted("0\n3\n")]),
    # What is typed is shown as text, never read as markup.
    ("answers that look like markup", [typed("<b>1</b>\n"), typed("&amp;\n"),
                                        typed("10\n"), typed("3\n")]),
]


def transcript_cases():
    cases = []
    for path in sorted(pathlib.Path(ARGS.transcripts).glob("*.in")):
        text = path.read_text()
        lines = re.findall(r"[^\n]*\n|[^\n]+$", text)
        cases.append((f"transcript {path.stem}", [typed(line) for line in lines]))
    return cases


@page_row("Home, Ctrl-Alt-D, a composition, markup as typed, CR line ends, two-byte characters")
def row_keys_a_terminal_does_otherwise(test):
    driver = test.driver
    load_page(driver)
    fresh = screen_text(driver)
    # Home, Page Up and the arrows do not move the caret: the 5 goes at the end.
    ActionChains(driver).send_keys("10").send_keys(Keys.HOME).send_keys(
        Keys.ARROW_LEFT).send_keys(Keys.ARROW_UP).send_keys(Keys.PAGE_UP).send_keys(
        "5").send_keys(Keys.ENTER).perform()
    asked = fresh + "105\n" + SECOND_PROMPT
    # The cursor is a block of a character's width, after what is typed.
    ActionChains(driver).send_keys("3").perform()
    typed_box = text_box(driver, "3")
    cursor_box = driver.execute_script(
        "return document.querySelector('#screen .cursor').getBoundingClientRect().toJSON()")
    test.assertAlmostEqual(cursor_box["left"], typed_box["right"], delta=1)
    test.assertAlmostEqual(cursor_box["width"], typed_box["right"] - typed_box["left"], delta=1)
    press(driver, [BACKSPACE])
    test.assertEqual(screen_text(driver), asked)
    # Ctrl-Alt-D (AltGr+D on many keyboards) on an empty line does not end
    # the input.
    ActionChains(driver).key_down(Keys.CONTROL).key_down(Keys.ALT).send_keys("d").key_up(
        Keys.ALT).key_up(Keys.CONTROL).perform()
    test.assertEqual(screen_text(driver), asked)
    test.assertFalse(has_ended(driver))
    # Keys while an input method composes hand nothing over.
    ActionChains(driver).send_keys("3").perform()
    driver.execute_script(
        "document.getElementById('keys').dispatchEvent(new KeyboardEvent('keydown',"
        " {key: 'Enter', isComposing: true, bubbles: true, cancelable: true}));")
    test.assertEqual(screen_text(driver), asked + "3")
    test.assertFalse(has_ended(driver))
    # Nor the Enter that ends a composition, which Safari sends with
    # keyCode 229 and isComposing false.
    driver.execute_script(
        "const enter = new KeyboardEvent('keydown',"
        " {key: 'Enter', isComposing: false, bubbles: true, cancelable: true});"
        "Object.defineProperty(enter, 'keyCode', {get: () => 229});"
        "document.getElementById('keys').dispatchEvent(enter);")
    test.assertEqual(screen_text(driver), asked + "3")
    # An answer that looks like markup shows as typed while it is typed.
    load_page(driver)
    ActionChains(driver).send_keys("<b>1</b>&amp;").perform()
    test.assertEqual(screen_text(driver), fresh + "<b>1</b>&amp;")
    test.assertEqual(driver.find_elements(By.CSS_SELECTOR, "#screen b"), [])
    # CR LF and a lone CR in a paste end a line as LF does.
    shown = []
    for ends in ("\n", "\r\n", "\r"):
        load_page(driver)
        press(driver, [pasted(f"abc{ends}10{ends}3{ends}")])
        shown.append(screen_text(driver))
    test.assertIn("190.399994", shown[0])
    test.assertEqual(shown[1:], [shown[0]] * 2)
    # A paste is handed over byte for byte, of two-byte characters too:
    # every one of 4,000 lines of them is answered.
    load_page(driver)
    press(driver, [pasted("\u00e9\u00e9\u00e9\u00e9\n" * 4000)])
    test.assertEqual(screen_text(driver).count(TYPO_LINE), 4000)


@page_row("Backspace past a terminal's 4,095 bytes erases what is shown")
def row_erased_past_a_terminals_line(test):
    # A terminal keeps 4,095 bytes of a line, echoes the rest and drops it:
    # Backspace then erases from the 4,095th byte, while its echo takes the
    # shown line's end away. So 1, 5,000 spaces, 4,094 Backspaces, 7 and
    # Enter hand over 17 there, though 1, 906 spaces and 7 are shown. The
    # page hands over what it shows (docs/browser.md): 1 is the first
    # answer, 7 the second.
    driver = test.driver
    load_page(driver)
    fresh = screen_text(driver)
    press(driver, [typed("1"), pasted(" " * 5000)])
    ActionChains(driver).send_keys(Keys.BACKSPACE * 4094).perform()
    press(driver, [typed("7\n")])
    lines = screen_text(driver)[len(fresh) - len(FIRST_PROMPT):].split("\n")
    test.assertEqual(lines[0], FIRST_PROMPT + "1" + " " * 906 + "7")
    test.assertEqual(lines[1], SECOND_PROMPT + "Requirements for a 100 degree rise demand system ")
    terminal, _ = terminal_screen([pasted("1" + " " * 5000 + "\x7f" * 4094 + "7\n")])
    test.assertEqual(terminal[len(fresh):].split("\n")[1], SECOND_PROMPT,
                     "the terminal no longer hands over 17")


@page_row("a stray Enter keeps the report on the screen")
def row_stray_enter(test):
    driver = test.driver
    load_page(driver)
    press(driver, [typed("10\n"), typed("3\n")])
    report = screen_text(driver)
    banner = report[:report.index(":") + 1]
    press(driver, [typed("\n\n")])
    test.assertEqual(screen_text(driver), report + banner + "\n")
    press(driver, [typed("\n" * 28)])
    test.assertEqual(screen_text(driver), report + banner + "\n" * 29)
    # What a paste holds after the line that ends the dialogue is not left
    # typed, on the screen or in the field.
    load_page(driver)
    press(driver, [pasted("10\n3\n7")])
    test.assertTrue(screen_text(driver).endswith(GAS_RATE + "\n"),
                    screen_text(driver)[-40:])
    test.assertEqual(driver.find_element(By.ID, "keys").get_property("value"), "")


class TerminalKeys:
    """The Page tests of this concern."""

    def expect_as_at_a_terminal(self, name, steps):
        with self.subTest(name):
            terminal, status = terminal_screen(steps)
            page, ended = page_screen(self.driver, steps)
            self.assertEqual(page, terminal, name)
            self.assertTrue(ended, f"{name}: the program ended at the terminal, status {status}")

    def test_transcripts_as_at_a_terminal(self):
        cases = transcript_cases()
        self.assertGreater(len(cases), 0)
        for name, steps in cases:
            self.expect_as_at_a_terminal(name, steps)

    def test_keys_as_at_a_terminal(self):
        for name, steps in KEY_CASES:
            self.expect_as_at_a_terminal(name, steps)

    def test_ten_and_three(self):
        self.expect_as_at_a_terminal("10 and 3", [typed("10\n"), typed("3\n")])
        self.assertIn(GAS_RATE + "\n", screen_text(self.driver))

    def test_messages_stand_apart_in_their_own_colour(self):
        # The messages alone, not the question asked again after them, even
        # when the first answer's line asks the second question first.
        for steps, shown in (
            ([typed("abc\n"), typed("10\n"), typed("3\n")], TYPO_LINE + "\n"),
            # (the question stands before it on its line: the message starts a new one)
            ([typed("10abc\n"), typed("3\n")],
             "\n" + TYPO_LINE.replace(FIRST_PROMPT, SECOND_PROMPT)
             + "\n"),
        ):
            page_screen(self.driver, steps)
            messages = self.driver.find_elements(By.CSS_SELECTOR, "#screen .message")
            self.assertEqual("".join(m.get_property("textContent") for m in messages), shown)
            message_colour = messages[0].value_of_css_property("color")
            screen_colour = self.driver.find_element(By.ID, "screen").value_of_css_property(
                "color")
            self.assertNotEqual(message_colour, screen_colour)

    def test_run_again_after_a_report_and_after_a_stop(self):
        fresh, _ = page_screen(self.driver, [typed("10\n"), typed("3\n")])
        banner = fresh[:fresh.index(":") + 1]
        for name, ending, restart in (
            ("after a report, with Enter", [typed("10\n"), typed("3\n")], "enter"),
            ("after a stop, with the button", [CONTROL_D], "button"),
        ):
            with self.subTest(name):
                last, _ = page_screen(self.driver, ending)
                self.assertTrue(has_ended(self.driver))
                button = self.driver.find_element(By.ID, "again")
                self.assertEqual(button.text, "Run again")
                # The buttons in the screen's own font, easy to read.
                screen = self.driver.find_element(By.ID, "screen")
                for property_name in ("font-family", "font-size"):
                    self.assertEqual(button.value_of_css_property(property_name),
                                     screen.value_of_css_property(property_name))
                self.assertGreaterEqual(contrast(button.value_of_css_property("color"),
                                                 button.value_of_css_property("background-color")),
                                        4.5)
                self.assertIn("ended", self.driver.find_element(By.ID, "notice").text)
                self.assertEqual(cursor_style(self.driver)["display"], "none")
                # A key other than Enter starts nothing, and a paste shows nothing.
                ActionChains(self.driver).send_keys("5").perform()
                press(self.driver, [pasted("7\n")])
                self.assertEqual(screen_text(self.driver), last)
                if restart == "enter":
                    ActionChains(self.driver).send_keys(Keys.ENTER).perform()
                else:
                    button.click()
                # A new dialogue below the last one, with the keys back.
                self.assertEqual(screen_text(self.driver), last + banner)
                self.assertFalse(has_ended(self.driver))
                self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "keys")
                self.assertEqual(cursor_style(self.driver)["display"], "inline-block")
                self.assertFalse(self.driver.find_element(By.ID, "copy").is_displayed())
                press(self.driver, [typed("10\n"), typed("3\n")])
                self.assertEqual(screen_text(self.driver), last + fresh)

    def test_page_is_ready_for_keys(self):
        self.driver.get(page_url())
        wait_for_prompt(self.driver)
        wait_until(lambda: self.driver.switch_to.active_element.get_attribute("id") == "keys",
                   "the keys never had the focus")
        screen = self.driver.find_element(By.ID, "screen")
        self.assertIn("monospace", screen.value_of_css_property("font-family"))
        # Its name, in the window's title and once installed, and the page
        # an installed copy opens.
        self.assertEqual(self.driver.title, "Vesprandel: hot-water plant sizing")
        manifest = pathlib.Path(ARGS.page).resolve().parent / "vesprandel.webmanifest"
        fields = json.loads(manifest.read_text(encoding="utf-8"))
        self.assertEqual(fields["name"], self.driver.title)
        self.assertEqual(urllib.parse.urljoin(manifest.as_uri(), fields["start_url"]), page_url())
        self.assertEqual(urllib.parse.urljoin(manifest.as_uri(), fields["scope"]),
                         manifest.parent.as_uri() + "/")
        # Clicking the screen gives the keys back.
        self.driver.execute_script("document.activeElement.blur()")
        screen.click()
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "keys")
