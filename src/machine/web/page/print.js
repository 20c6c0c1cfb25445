// The page's printer: each print job becomes a print view, the printer's text cut into pages at
// its form feeds, on paper-sized sheets; the browser's print dialogue opens on it (to a printer
// or a PDF), and the job can be saved as a text file in UTF-8, as the print service gets it.

const FORM_FEED = '\f';

/// The pages of a job's text: cut at form feeds, a form feed that ends the job starting no
/// page of its own; line ends as the screen shows them.
export function printPages(text) {
  const pages = text.split(FORM_FEED);
  if (pages.length > 1 && pages[pages.length - 1] === '') pages.pop();
  return pages.map((page) => page.replace(/\r\n?/g, '\n'));
}

/// The print view is a modal dialogue: the page behind it is inert, the focus stays in it, Esc
/// closes it wherever the focus is, and the focus goes back to where it was (the screen).
export class PrintView {
  /// dialog: the <dialog> that holds the sheets' container and the three buttons; onClose is
  /// called when the view has closed.
  constructor({ dialog, sheets, printButton, saveButton, closeButton, onClose }) {
    this.dialog = dialog;
    this.sheets = sheets;
    this.job = null;
    this.jobs = 0;
    printButton.addEventListener('click', () => window.print());
    saveButton.addEventListener('click', () => this.save());
    closeButton.addEventListener('click', () => this.close());
    this.closeButton = closeButton;
    // Esc as the browser closes a modal dialogue (its cancel), and the button alike.
    dialog.addEventListener('close', () => onClose());
    // Tab goes round the view's buttons rather than out to the browser's own controls.
    const buttons = [printButton, saveButton, closeButton];
    dialog.addEventListener('keydown', (event) => {
      if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey) return;
      const at = buttons.indexOf(document.activeElement);
      event.preventDefault();
      const next = at < 0 ? 0 : (at + (event.shiftKey ? buttons.length - 1 : 1)) % buttons.length;
      buttons[next].focus();
    });
  }

  /// Shows the job (its UTF-8 bytes) and opens the print dialogue on it.
  show(bytes) {
    this.job = bytes;
    ++this.jobs;
    this.sheets.replaceChildren(...printPages(new TextDecoder().decode(bytes)).map((page) => {
      const sheet = document.createElement('pre');
      sheet.className = 'sheet';
      sheet.textContent = page;
      return sheet;
    }));
    if (!this.dialog.open) this.dialog.showModal();
    this.closeButton.focus();
    window.print();
  }

  /// Saves the job as a text file, byte for byte as the printer got it.
  save() {
    if (!this.job) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([this.job], { type: 'text/plain;charset=utf-8' }));
    link.download = `print-job-${this.jobs}.txt`;
    this.dialog.appendChild(link);  // in the dialogue: the page behind it is inert
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  close() {
    if (this.dialog.open) this.dialog.close();
  }
}
