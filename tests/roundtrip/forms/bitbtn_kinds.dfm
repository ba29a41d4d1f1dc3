object Form1: TForm1
  Left = 200
  Top = 120
  Width = 480
  Height = 300
  Caption = 'Kinds'
  object BitBtn1: TBitBtn
    Left = 8
    Top = 8
    Width = 100
    Height = 25
    Kind = bkCustom
    TabOrder = 0
  end
  object BitBtn2: TBitBtn
    Left = 118
    Top = 8
    Width = 100
    Height = 25
    Kind = bkOK
    TabOrder = 1
  end
  object BitBtn3: TBitBtn
    Left = 228
    Top = 8
    Width = 100
    Height = 25
    Caption = '&Stop'
    Kind = bkCancel
    TabOrder = 2
  end
  object BitBtn4: TBitBtn
    Left = 338
    Top = 8
    Width = 100
    Height = 25
    Kind = bkHelp
    TabOrder = 3
  end
  object BitBtn5: TBitBtn
    Left = 8
    Top = 40
    Width = 100
    Height = 25
    ModalResult = 7
    Kind = bkYes
    TabOrder = 4
  end
  object BitBtn6: TBitBtn
    Left = 118
    Top = 40
    Width = 100
    Height = 25
    Default = True
    Kind = bkNo
    TabOrder = 5
  end
  object BitBtn7: TBitBtn
    Left = 228
    Top = 40
    Width = 100
    Height = 25
    Kind = bkClose
    TabOrder = 6
  end
  object BitBtn8: TBitBtn
    Left = 338
    Top = 40
    Width = 100
    Height = 25
    Kind = bkAbort
    TabOrder = 7
  end
  object BitBtn9: TBitBtn
    Left = 8
    Top = 72
    Width = 100
    Height = 25
    Kind = bkRetry
    TabOrder = 8
  end
  object BitBtn10: TBitBtn
    Left = 118
    Top = 72
    Width = 100
    Height = 25
    Kind = bkIgnore
    TabOrder = 9
  end
  object BitBtn11: TBitBtn
    Left = 228
    Top = 72
    Width = 100
    Height = 25
    Kind = bkAll
    TabOrder = 10
  end
  object BitBtn12: TBitBtn
    Left = 338
    Top = 72
    Width = 100
    Height = 25
    Kind = bkNoToAll
    TabOrder = 11
  end
  object BitBtn13: TBitBtn
    Left = 8
    Top = 104
    Width = 100
    Height = 25
    Kind = bkYesToAll
    TabOrder = 12
  end
  object BitBtn14: TBitBtn
    Left = 8
    Top = 140
    Width = 100
    Height = 25
    DefaultCaption = True
    Kind = bkClose
    TabOrder = 13
  end
end
