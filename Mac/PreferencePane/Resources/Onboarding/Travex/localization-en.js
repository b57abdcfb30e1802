window.onboardingTexts = {
  language: "en",
  pages: [
    { title: "One mouse, up to three computers",
      text: "Use one mouse with up to three computers, and copy and paste between them." },
    { title: "Move from one computer to the next",
      text: "Move the pointer past the edge of the screen and it goes on to the next computer. Your linked keyboard follows the mouse." },
    { title: "Copy here, paste there",
      text: "Copy text, pictures and files on one computer and paste them on another." },
    { title: "Set it up on each computer",
      text: "Pair your mouse with each computer, install this application on each of them and turn on Travex. The computers must be on the same network." }
  ],
  next: "NEXT",
  back: "BACK",
  finish: { title: "GOT IT", command: "done" }
};
