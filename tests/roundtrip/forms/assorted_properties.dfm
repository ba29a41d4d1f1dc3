object Form1: TForm1
  Left = 192
  Top = 107
  BorderStyle = bsSingle
  Caption = 'Assorted'
  ClientHeight = 240
  ClientWidth = 320
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poScreenCenter
  ShowHint = True
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 150
    Height = 90
    Caption = ' Choice '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clNavy
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold, fsItalic]
    ParentFont = False
    TabOrder = 0
    object RadioButton1: TRadioButton
      Left = 8
      Top = 20
      Width = 113
      Height = 17
      Caption = 'It'#39's one'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object RadioButton2: TRadioButton
      Left = 8
      Top = 44
      Width = 113
      Height = 17
      Caption = 'Two'#9'tabbed'
      Enabled = False
      Hint = 'Not now'
      TabOrder = 1
    end
  end
  object ListBox1: TListBox
    Left = 168
    Top = 8
    Width = 140
    Height = 90
    Anchors = [akLeft, akTop, akRight]
    ItemHeight = 13
    Items.Strings = (
      'a = b'
      #9
      'last)')
    MultiSelect = True
    TabOrder = 1
  end
  object Shape1: TShape
    Left = 8
    Top = 110
    Width = 65
    Height = 65
    Brush.Color = clYellow
    Pen.Width = 2
    Shape = stEllipse
  end
  object ScrollBar1: TScrollBar
    Left = 88
    Top = 110
    Width = 121
    Height = 17
    Max = 200
    PageSize = 0
    Position = 40
    TabOrder = 2
  end
  object Button1: TButton
    Left = 232
    Top = 200
    Width = 75
    Height = 25
    Caption = 'Close'
    Default = True
    ModalResult = 1
    TabOrder = 3
    Visible = False
  end
end
