? "unterminated
