# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""Selection and clipboard: a drag selects and Ctrl-C copies, Copy report,
pastes wherever the focus is, and the clicks that give the keys back."""

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from common import page_row
from common import (BACKSPACE, CONTROL_D, CONTROL_J, CONTROL_M, chord, click_at, clipboard,
    cursor_style, has_ended, load_page, pasted, press, screen_text, set_clipboard, text_box, typed,
    wait_until)
from common import DAILY_DEMAND, FIRST_PROMPT, GAS_RATE, HEADING, REPORT, SECOND_PROMPT


def drag(driver, start, end):
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(*start)
    actions.pointer_action.pointer_down()
    actions.pointer_action.move_to_location(*end)
    actions.pointer_action.pointer_up()
    actions.perform()


@page_row("a drag selects, Ctrl-C copies, a click gives the keys, Ctrl-A selects the screen",
          devtools="the clipboard, granted")
def row_select_and_copy(test):
    driver = test.driver
    load_page(driver)
    press(driver, [typed("10\n"), typed("3\n")])
    set_clipboard(driver, "")
    heading = text_box(driver, HEADING.strip())
    gas = text_box(driver, GAS_RATE.strip())
    drag(driver, (12, int(heading["top"] + 5)), (400, int(gas["top"] + 5)))
    selected = driver.execute_script("return getSelection().toString()")
    test.assertIn(DAILY_DEMAND, selected)
    test.assertNotEqual(driver.switch_to.active_element.get_attribute("id"), "keys")
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
    copied = clipboard(driver)
    test.assertIn(DAILY_DEMAND + "\n" + REPORT[2], copied)
    # A click without a drag gives the keys back.
    click_at(driver, (200, int(heading["top"] + 5)))
    test.assertEqual(driver.switch_to.active_element.get_attribute("id"), "keys")
    # Ctrl-A selects the screen, and Ctrl-C copies it.
    set_clipboard(driver, "")
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).perform()
    selected = driver.execute_script("return getSelection().toString()")
    test.assertIn("Vesprandel", selected)
    test.assertIn(GAS_RATE, selected)
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
    copied = clipboard(driver)
    test.assertTrue(copied.lstrip().startswith("Vesprandel"), copied)
    test.assertIn(FIRST_PROMPT + "10\n" + SECOND_PROMPT + "3\n", copied)
    # With Shift or Caps Lock held too, and as Cmd-A on a Mac.
    for modifiers, key in (((Keys.CONTROL, Keys.SHIFT), "A"), ((Keys.META,), "a")):
        click_at(driver, (200, int(heading["top"] + 5)))
        test.assertEqual(driver.execute_script("return getSelection().toString()"), "")
        chord(driver, key, *modifiers)
        test.assertIn(GAS_RATE,
                      driver.execute_script("return getSelection().toString()"), modifiers)
    # A short drag selects too (a click first, to drop the selection).
    click_at(driver, (12, int(heading["top"] + 5)))
    figure = text_box(driver, "1200.000000")
    drag(driver, (int(figure["left"]) + 1, int(figure["top"] + 5)),
         (int(figure["right"]) - 1, int(figure["top"] + 5)))
    test.assertIn("200.00000", driver.execute_script("return getSelection().toString()"))
    # A drag of two characters' width (under 20 px) over "12" keeps them
    # selected, and Ctrl-C copies them.
    click_at(driver, (12, int(heading["top"] + 5)))
    set_clipboard(driver, "")
    width = (figure["right"] - figure["left"]) / len("1200.000000")
    start = figure["left"] + 1
    end = figure["left"] + 2 * width - 1
    test.assertLess(end - start, 20)
    drag(driver, (start, figure["top"] + 5), (end, figure["top"] + 5))
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
    test.assertEqual(clipboard(driver), "12")
    # A double click selects a word, which stays selected.
    click_at(driver, (12, int(heading["top"] + 5)))
    word = text_box(driver, HEADING.strip())
    click_at(driver, (int(word["left"] + 20), int(word["top"] + 5)), times=2)
    test.assertEqual(driver.execute_script("return getSelection().toString()").strip(),
                     "Requirements")
    test.assertNotEqual(driver.switch_to.active_element.get_attribute("id"), "keys")


@page_row("Copy report puts the heading and the seven lines on the clipboard",
          devtools="the clipboard, granted")
def row_copy_report(test):
    driver = test.driver
    load_page(driver)
    press(driver, [typed("abc\n"), typed("10\n"), typed("3\n")])
    set_clipboard(driver, "")
    driver.find_element(By.ID, "copy").click()
    wait_until(lambda: "clipboard" in driver.find_element(By.ID, "notice").text,
               "the notice never said the report was copied")
    lines = screen_text(driver).split("\n")
    at = lines.index(HEADING)
    test.assertEqual(clipboard(driver), "\n".join(lines[at:at + 8]) + "\n")
    test.assertEqual(len(lines), at + 9)  # the heading, seven figures, the line end
    # Enter on the focused button copies again; it does not run the program again.
    driver.execute_script("document.getElementById('notice').textContent = ''")
    driver.execute_script("document.getElementById('copy').focus()")
    ActionChains(driver).send_keys(Keys.ENTER).perform()
    wait_until(lambda: "clipboard" in driver.find_element(By.ID, "notice").text,
               "Enter on the button did not copy the report")
    test.assertEqual(screen_text(driver).split("\n"), lines)
    test.assertTrue(has_ended(driver))
    report = clipboard(driver)
    # Pasted at once, the answers give the same report: not the questions
    # that the program's output runs on from.
    load_page(driver)
    press(driver, [pasted("10\n3\n")])
    set_clipboard(driver, "")
    driver.find_element(By.ID, "copy").click()
    wait_until(lambda: "clipboard" in driver.find_element(By.ID, "notice").text,
               "the notice never said the pasted run's report was copied")
    test.assertEqual(clipboard(driver), report)
    # A browser that will not let the page write to the clipboard, or has
    # no clipboard for it (a page served over plain http): the notice says
    # to copy by hand.
    for refuse in ("navigator.clipboard.writeText = () =>"
                   " Promise.reject(new DOMException('denied', 'NotAllowedError'));",
                   "Object.defineProperty(navigator, 'clipboard', {value: undefined});"):
        driver.execute_script(refuse)
        driver.execute_script("document.getElementById('notice').textContent = ''")
        driver.find_element(By.ID, "copy").click()
        wait_until(lambda: driver.find_element(By.ID, "notice").text != "",
                   "the notice said nothing")
        test.assertEqual(driver.find_element(By.ID, "notice").text,
                         "The browser would not let the page use the clipboard:"
                         " select the report and copy it.", refuse)
    # A run stopped before its report has none to copy (not the last run's):
    # at the end of the input, or on answers whose figures are too large.
    for stop in ([CONTROL_D], [typed("1e20 1e20\n")]):
        driver.find_element(By.ID, "again").click()
        press(driver, stop)
        test.assertTrue(has_ended(driver))
        test.assertFalse(driver.find_element(By.ID, "copy").is_displayed(), stop)


@page_row("a click anywhere gives the focus back; without it the cursor is hollow",
          webkit="the focus leaving the field at Tab, which WebKit keeps there",
          firefox="the focus leaving the field at Tab, which headless Firefox keeps there")
def row_focus(test):
    driver = test.driver
    load_page(driver)
    for name, lose, regain in (
        ("a click below the text", "document.activeElement.blur()",
         lambda: click_at(driver, (500, driver.execute_script("return innerHeight") - 10))),
        ("a click beside the text", "document.activeElement.blur()",
         lambda: click_at(driver, (980, 100))),
    ):
        driver.execute_script(lose)
        regain()
        test.assertEqual(driver.switch_to.active_element.get_attribute("id"), "keys", name)
    # Without the focus, the cursor is hollow and still; with it, solid.
    test.assertEqual(cursor_style(driver)["background"], cursor_style(driver)["border"])
    ActionChains(driver).send_keys(Keys.TAB).perform()
    test.assertNotEqual(driver.switch_to.active_element.get_attribute("id"), "keys")
    style = cursor_style(driver)
    test.assertEqual(style["animation"], "none")
    test.assertIn(style["background"], ("rgba(0, 0, 0, 0)", "transparent"))
    test.assertNotEqual(style["borderWidth"], "0px")
    # Keys typed then go to the answer again, Backspace too, which erases
    # a whole character (an emoji, as a phone's keyboard puts it in, is two
    # UTF-16 units).
    shown = screen_text(driver)
    press(driver, [typed("12")])
    driver.execute_script(
        "const keys = document.getElementById('keys'); keys.value += '\\u{1F600}';"
        "keys.dispatchEvent(new Event('input'));")
    test.assertEqual(screen_text(driver), shown + "12\U0001F600")
    for erased in ("12", "1"):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        test.assertNotEqual(driver.switch_to.active_element.get_attribute("id"), "keys")
        press(driver, [BACKSPACE])
        test.assertFalse(driver.execute_script(
            "return /\\p{Cs}/u.test(document.getElementById('screen').textContent)"),
            "half of a character is left on the screen")
        test.assertEqual(screen_text(driver), shown + erased)
    press(driver, [typed("0\n"), typed("3\n")])
    test.assertIn("190.399994", screen_text(driver))
    # A double click on Run again starts one dialogue and keeps the keys.
    button = driver.find_element(By.ID, "again")
    ActionChains(driver).double_click(button).perform()
    test.assertEqual(driver.switch_to.active_element.get_attribute("id"), "keys")
    test.assertFalse(has_ended(driver))
    test.assertEqual(screen_text(driver).count(FIRST_PROMPT), 2)


@page_row("a paste goes where typed keys go, with the focus off the answer",
          devtools="Tab, and the clipboard granted")
def row_paste_where_keys_go(test):
    driver = test.driver

    def double_click_a_word():
        box = text_box(driver, "Kestralmoor")
        click_at(driver, ((box["left"] + box["right"]) / 2, (box["top"] + box["bottom"]) / 2),
                 times=2)

    for name, lose in (
        ("after Tab", lambda: ActionChains(driver).send_keys(Keys.TAB).perform()),
        ("after a double click on a word of the banner", double_click_a_word),
        ("after Ctrl-A", lambda: ActionChains(driver).key_down(Keys.CONTROL).send_keys(
            "a").key_up(Keys.CONTROL).perform()),
    ):
        load_page(driver)
        lose()
        test.assertNotEqual(driver.switch_to.active_element.get_attribute("id"), "keys", name)
        set_clipboard(driver, "10\n3\n")
        ActionChains(driver).key_down(Keys.CONTROL).send_keys("v").key_up(Keys.CONTROL).perform()
        test.assertIn(GAS_RATE, screen_text(driver), name)


@page_row("off the answer a key adds to the line, a paste and a short drag give the keys back, "
          "a click after the rest makes it editable; after the end Ctrl-J and Ctrl-M run it "
          "again")
def row_keys_off_the_answer(test):
    # What a key, a paste, a short drag and a click do with the focus off
    # the answer (taken away by a script, as no key does in every engine),
    # and the keys that run the program again.
    driver = test.driver

    def focused():
        return driver.switch_to.active_element.get_attribute("id")

    def answer():
        return driver.execute_script("return document.getElementById('keys').value")

    def blur():
        driver.execute_script("document.activeElement.blur(); getSelection().removeAllRanges()")
        test.assertNotEqual(focused(), "keys")

    load_page(driver)
    shown = screen_text(driver)
    # A key is added to what was typed before the focus went.
    press(driver, [typed("1")])
    blur()
    press(driver, [typed("2")])
    test.assertEqual((focused(), answer(), screen_text(driver)), ("keys", "12", shown + "12"),
                     "a key typed with the focus off the answer")
    # A paste gives the focus back, and completes the line typed.
    blur()
    press(driver, [pasted("\n3\n")])
    test.assertEqual(focused(), "keys", "a paste with the focus off the answer")
    test.assertIn("(Gal per day)=1440.000000", screen_text(driver))
    test.assertTrue(has_ended(driver))
    # After the end Ctrl-J and Ctrl-M, line ends as Enter is, run it again.
    for name, key in (("Ctrl-J", CONTROL_J), ("Ctrl-M", CONTROL_M)):
        press(driver, [key])
        test.assertFalse(has_ended(driver), f"{name} after the end")
        press(driver, [typed("1\n"), typed("1\n")])
        test.assertTrue(has_ended(driver), f"the run {name} began")
    test.assertEqual(screen_text(driver).count(FIRST_PROMPT), 3)
    # A short drag beside the text, which selects nothing, gives the keys
    # back as a click does.
    blur()
    drag(driver, (960, 100), (975, 100))
    test.assertTrue(driver.execute_script("return getSelection().isCollapsed"),
                    "the drag beside the text selected something")
    test.assertEqual(focused(), "keys", "a short drag that selects nothing")
    # Once the cursor has rested, the answer is read-only until the keys
    # come back: a click makes it editable, as a key does, so that it is
    # not announced read-only.
    load_page(driver)
    wait_until(lambda: driver.execute_script("return document.getElementById('keys').readOnly"),
               "the cursor never came to rest", seconds=20)
    blur()
    click_at(driver, (980, 100))
    test.assertEqual(focused(), "keys", "a click after the cursor has rested")
    test.assertFalse(driver.execute_script("return document.getElementById('keys').readOnly"),
                     "the answer is read-only after a click gave it the focus")
